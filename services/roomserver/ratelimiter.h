/*
 * Token bucket: each take() first adds the seconds since the previous call times the rate, capped
 * at the burst, then spends one whole token or refuses.
 */
#pragma once

#include <QElapsedTimer>

// Token bucket: `burst` messages at once, refilled at `perSecond`.
class RateLimiter
{
public:
    RateLimiter(double perSecond, double burst)
        : m_rate(perSecond)
        , m_burst(burst)
        , m_tokens(burst)
    {
        m_clock.start();
    }

    bool take()
    {
        const double seconds = static_cast<double>(m_clock.restart()) / 1000.0;
        // For example, at 2 per second, 0.5 s idle adds 1 token.
        m_tokens = qMin(m_burst, m_tokens + seconds * m_rate);
        if (m_tokens < 1.0)
            return false;
        m_tokens -= 1.0;
        return true;
    }

private:
    QElapsedTimer m_clock;
    double m_rate;
    double m_burst;
    double m_tokens;
};
