#pragma once

#include "httpgetrequester.h"

// The requester as the UI creates it, with a 10 s limit.
class HttpGetRequesterHelper : public HttpGetRequester
{
    Q_OBJECT

public:
    static constexpr int defaultTimeout = 10000;

    HttpGetRequesterHelper();
};
