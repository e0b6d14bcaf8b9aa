/*
 * Reads the "page" and "pagesize" request parameters into a Paging value and cuts a list down to
 * that page. read either fills the struct or returns the error reply to send, and slice then uses
 * the filled values on any list with size() and mid().
 */
#pragma once

#include "apireplies.h"

#include <algorithm>
#include <optional>

namespace MusicService {

// "page" (1-based) and "pagesize" of a request: missing ones take their
// defaults, malformed ones are refused, oversized pages are cut to maxSize.
struct Paging
{
    int page = 1;
    int size = 20;

    // Page 3 with size 20 gives offset 40, so that page starts at the 41st item.
    int offset() const { return (page - 1) * size; }

    template<typename List> List slice(const List &all) const
    {
        // A page past the end yields an empty list rather than an error; mid trims a final partial
        // page.
        if (qsizetype(offset()) >= all.size())
            return List();
        return all.mid(offset(), size);
    }

    static std::optional<HttpReply> read(const ApiRequest &request, int defaultSize, int maxSize,
                                         Paging *out)
    {
        // The size is always reset to the caller's default, while page keeps whatever out already
        // holds unless the request sets it.
        out->size = defaultSize;
        bool ok = true;
        if (request.has(QStringLiteral("page"))) {
            out->page = request.param(QStringLiteral("page")).trimmed().toInt(&ok);
            // The upper limit of 100000 keeps (page - 1) * size within int when size is capped at
            // a modest maxSize.
            if (!ok || out->page < 1 || out->page > 100000)
                return ApiReplies::invalid(QStringLiteral("page"));
        }
        if (request.has(QStringLiteral("pagesize"))) {
            out->size = request.param(QStringLiteral("pagesize")).trimmed().toInt(&ok);
            if (!ok || out->size < 1)
                return ApiReplies::invalid(QStringLiteral("pagesize"));
            // A too-large size is clamped rather than refused: pagesize=500 with maxSize 100
            // becomes 100.
            out->size = std::min(out->size, maxSize);
        }
        // No reply means the request is valid and out is filled.
        return std::nullopt;
    }
};

} // namespace MusicService
