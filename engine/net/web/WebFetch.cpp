/*
 * Runs the browser's fetch() behind integer ids that C++ can poll. Start creates a record in
 * Module.tarnFetch, and promise callbacks fill it while the page's event loop runs. Progress reads
 * its counters; Finished copies the answer into C++ memory once the state leaves 0, then drops the
 * record. Abort drops it early and cancels the fetch. After either, the id must not be used again.
 */
#include "tarn/engine/net/web/WebFetch.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

// One JavaScript record per transfer: state 0 running, 1 answered, 2 failed, 3 timed out.
EM_JS(int, tarn_fetch_start, (const char* method, const char* url, const char* headers, const std::uint8_t* body,
                              int bodySize, double timeoutSeconds, int cacheable), {
    var all = Module.tarnFetch = Module.tarnFetch || {next: 1, transfers: {}};
    var id = all.next++;
    var t = {state: 0, status: 0, headers: '', chunks: [], received: 0, expected: -1, error: '',
             controller: new AbortController(), timedOut: false};
    all.transfers[id] = t;
    var init = {method: UTF8ToString(method), headers: [], redirect: 'manual', signal: t.controller.signal,
                cache: cacheable ? 'default' : 'no-store'};
    UTF8ToString(headers).split('\n').forEach(function(line) {
        // Splits at the first colon, so a value may contain colons. The empty piece after the last
        // newline has none and is skipped.
        var at = line.indexOf(':');
        if (at > 0) init.headers.push([line.substring(0, at), line.substring(at + 1)]);
    });
    if (bodySize > 0) init.body = HEAPU8.slice(body, body + bodySize);
    if (timeoutSeconds > 0) {
        // An abort rejects the promise like any other failure; timedOut lets the rejection handler
        // choose state 3 over 2.
        t.timer = setTimeout(function() { t.timedOut = true; t.controller.abort(); }, timeoutSeconds * 1000);
    }
    fetch(UTF8ToString(url), init).then(function(response) {
        t.status = response.status;
        var lines = [];
        response.headers.forEach(function(value, name) { lines.push(name + ':' + value); });
        t.headers = lines.join('\n');
        var length = response.headers.get('content-length');
        // With a content encoding the header counts encoded bytes, not the ones the reader
        // delivers, so the length stays unknown (-1).
        if (length !== null && !response.headers.get('content-encoding')) t.expected = Number(length);
        // An answer may have no body stream; it then ends normally with 0 bytes.
        if (!response.body) return new Uint8Array(0);
        var reader = response.body.getReader();
        function pump() {
            // Each read chains the next, so the outer promise settles only after the last chunk,
            // and the timeout covers the whole body.
            return reader.read().then(function(part) {
                if (part.done) return;
                t.chunks.push(part.value);
                t.received += part.value.length;
                return pump();
            });
        }
        return pump();
    }).then(function() {
        if (t.timer) clearTimeout(t.timer);
        t.state = 1;
    }, function(e) {
        if (t.timer) clearTimeout(t.timer);
        t.error = String(e);
        t.state = t.timedOut ? 3 : 2;
    });
    return id;
});

// An unknown id reads as failed (2), so a poll cannot wait on it forever.
EM_JS(int, tarn_fetch_state, (int id), {
    var t = Module.tarnFetch && Module.tarnFetch.transfers[id];
    return t ? t.state : 2;
});

// Selects by number: 0 the status, 1 the bytes received, 2 the announced length. A double carries
// sizes beyond the range of int.
EM_JS(double, tarn_fetch_number, (int id, int which), {
    var t = Module.tarnFetch && Module.tarnFetch.transfers[id];
    if (!t) return which == 2 ? -1 : 0;
    return which == 0 ? t.status : which == 1 ? t.received : t.expected;
});

// Text fields: 0 the headers, 1 the error.
EM_JS(char*, tarn_fetch_text, (int id, int which), {
    var t = Module.tarnFetch.transfers[id];
    var text = which == 0 ? t.headers : t.error;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// `out` must have room for all the bytes received, since the chunks are laid end to end without a
// check.
EM_JS(void, tarn_fetch_copy_body, (int id, std::uint8_t* out), {
    var t = Module.tarnFetch.transfers[id];
    var at = out;
    t.chunks.forEach(function(c) { HEAPU8.set(c, at); at += c.length; });
});

// Callbacks still to come hold the record themselves, so removing it from the table does not
// disturb them.
EM_JS(void, tarn_fetch_forget, (int id, int abort), {
    var all = Module.tarnFetch;
    var t = all && all.transfers[id];
    if (!t) return;
    if (abort && t.state == 0) {
        if (t.timer) clearTimeout(t.timer);
        t.controller.abort();
    }
    delete all.transfers[id];
});

namespace Engine::detail::WebFetch {

namespace {
// Takes over a buffer from tarn_fetch_text, which allocates with malloc, and frees it once copied.
std::string TakeText(char* text) {
    std::string out(text ? text : "");
    std::free(text);
    return out;
}
}  // namespace

int Start(const HttpRequest& request) {
    std::string headers;
    for (const auto& [name, value] : request.headers) headers += name + ":" + value + "\n";
    // The strings and the body are copied on the JavaScript side before this returns, so the
    // request need not outlive the call.
    return tarn_fetch_start(request.method.c_str(), request.url.c_str(), headers.c_str(), request.body.data(),
                            static_cast<int>(request.body.size()), request.timeoutSeconds,
                            request.cacheable ? 1 : 0);
}

bool Finished(int id, HttpResponse& out) {
    int state = tarn_fetch_state(id);
    if (state == 0) return false;
    out = HttpResponse{};
    if (state == 1) {
        out.received = true;
        out.status = static_cast<long>(tarn_fetch_number(id, 0));
        std::string lines = TakeText(tarn_fetch_text(id, 0));
        std::size_t start = 0;
        while (start < lines.size()) {
            std::size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            std::string line = lines.substr(start, end - start);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) out.headers.Append(line.substr(0, colon), line.substr(colon + 1));
            // Steps over the newline: in "a:1\nb:2" the first line ends at 3 and the next starts
            // at 4.
            start = end + 1;
        }
        // Sized from the same count the chunks added up to, so the copy below fits exactly.
        out.body.resize(static_cast<std::size_t>(tarn_fetch_number(id, 1)));
        if (!out.body.empty()) tarn_fetch_copy_body(id, out.body.data());
        // A redirect is not followed; the browser shows it as an opaque answer without a status.
        if (out.status == 0) out.error = "The server answered with a redirect, which is not followed";
        else if (out.status >= 400) out.error = "HTTP " + std::to_string(out.status);
    } else {
        out.timedOut = state == 3;
        out.error = state == 3 ? "The request timed out" : "Couldn't reach the server: " + TakeText(tarn_fetch_text(id, 1));
    }
    // Comes last, because the texts and bytes above are read from the record.
    tarn_fetch_forget(id, 0);
    return true;
}

void Progress(int id, std::uint64_t& received, std::int64_t& expected) {
    received = static_cast<std::uint64_t>(tarn_fetch_number(id, 1));
    expected = static_cast<std::int64_t>(tarn_fetch_number(id, 2));
}

void Abort(int id) { tarn_fetch_forget(id, 1); }

}  // namespace Engine::detail::WebFetch
