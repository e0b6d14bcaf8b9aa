/*
 * Gives the UI's requester no parent and the 10000 ms limit.
 */
#include "httpgetrequesterhelper.h"

HttpGetRequesterHelper::HttpGetRequesterHelper()
    : HttpGetRequester(defaultTimeout, nullptr)
{
}
