#pragma once

#include "httpgetrequester.h"

#include <QtQmlIntegration/qqmlintegration.h>

// The requester as the UI creates it, with a 10 s limit.
class HttpGetRequesterHelper : public HttpGetRequester
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HttpGetRequester)

public:
    static constexpr int defaultTimeout = 10000;

    HttpGetRequesterHelper();
};
