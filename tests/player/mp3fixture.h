#pragma once

#include <QByteArray>

// MP3 audio made on the spot with LAME: a mono 44.1 kHz sine tone at a
// constant bit rate, with the Info header that tells the length up front.
namespace Mp3Fixture {

QByteArray tone(double seconds, int kbps = 128, int frequency = 440);

} // namespace Mp3Fixture
