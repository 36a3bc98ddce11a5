/*
 * Sends HTTP requests through a libcurl loaded at run time, with one network thread doing the
 * transfers. A request is checked against the transport rule, turned into a transfer and posted as
 * a job; the network thread starts it, drives it, follows redirects hop by hop and hands the
 * outcome to a dispatch queue or to a blocked caller. Other threads reach that thread through the
 * job queue and its mutex, while the table of running transfers is touched on the network thread
 * alone. Stopping is final: running transfers are answered as cancelled and later requests are not
 * started.
 */
#include "platform/core/HttpClient.h"

#include "platform/core/Digest.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Headers beyond this are an abusive reply, like a body past the cap.
constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;

// libcurl and what it brings (TLS, Kerberos, LDAP, SSH and more: some twenty-five shared objects) are loaded
// with the first address read or request, not with the program: mapping them and running their set-up cost
// every start-up tens of milliseconds, while most runs send nothing.
struct Curl {
    // The types come from the declarations in curl/curl.h, so a pointer cannot drift from the call
    // it stands for. A member added here also needs its own bind line in curl(): the completeness
    // check there covers only the names that are bound, and a forgotten one would stay null until
    // it is called.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_share_init) share_init = nullptr;
    decltype(&curl_share_setopt) share_setopt = nullptr;
    decltype(&curl_share_cleanup) share_cleanup = nullptr;
};

// The library's calls, loaded and set up once; null (logged once) when it cannot be loaded, and then every
// address reads as malformed, so that no request gets past the transport rule.
const Curl* curl() {
    // The initialiser of a function-local static runs once even when several threads arrive
    // together; the others wait for it. A failed load is remembered as null as well, so it is not
    // tried again.
    static const Curl* const loaded = []() -> const Curl* {
        // libcurl sets libcrypto up (through libssl) with its clean-up at exit, which would run under the
        // workers still sending as the process ends: our set-up, without it, comes first.
        Digest::setUpLibrary();
        // RTLD_NOW resolves the library's symbols here, so a broken installation fails at this
        // point and not in the middle of a transfer. RTLD_LOCAL keeps those symbols out of later
        // lookups by other libraries. The handle is never closed, because the bound pointers are
        // used until the process ends.
        void* library = ::dlopen(WAKELOOP_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            Log::error("HttpClient: %s cannot be loaded (%s); nothing can be sent", WAKELOOP_CURL_LIBRARY,
                       ::dlerror());
            return nullptr;
        }
        static Curl api;
        bool complete = true;
        // Looks the name up and casts it to the member's own type; decltype(call) is a reference
        // here, hence the remove_reference. One missing name leaves complete false for good,
        // whatever is bound after it.
        const auto bind = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
            complete = complete && call;
        };
        bind(api.global_init, "curl_global_init");
        bind(api.url_cleanup, "curl_url_cleanup");
        bind(api.url_set, "curl_url_set");
        bind(api.url_get, "curl_url_get");
        bind(api.url, "curl_url");
        bind(api.free, "curl_free");
        bind(api.easy_init, "curl_easy_init");
        bind(api.easy_cleanup, "curl_easy_cleanup");
        bind(api.easy_setopt, "curl_easy_setopt");
        bind(api.easy_getinfo, "curl_easy_getinfo");
        bind(api.easy_strerror, "curl_easy_strerror");
        bind(api.slist_append, "curl_slist_append");
        bind(api.slist_free_all, "curl_slist_free_all");
        bind(api.multi_init, "curl_multi_init");
        bind(api.multi_cleanup, "curl_multi_cleanup");
        bind(api.multi_add_handle, "curl_multi_add_handle");
        bind(api.multi_remove_handle, "curl_multi_remove_handle");
        bind(api.multi_perform, "curl_multi_perform");
        bind(api.multi_info_read, "curl_multi_info_read");
        bind(api.multi_poll, "curl_multi_poll");
        bind(api.multi_wakeup, "curl_multi_wakeup");
        bind(api.share_init, "curl_share_init");
        bind(api.share_setopt, "curl_share_setopt");
        bind(api.share_cleanup, "curl_share_cleanup");
        if (!complete) {
            Log::error("HttpClient: %s lacks calls the client needs; nothing can be sent",
                       WAKELOOP_CURL_LIBRARY);
            return nullptr;
        }
        // Global set-up has to come before any handle is made. Inside the static's initialiser it
        // runs on one thread, and no caller gets the table before it is done.
        api.global_init(CURL_GLOBAL_DEFAULT);
        return &api;
    }();
    return loaded;
}

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which a plain char above 127 may be.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The sizes are compared first because a string_view has no terminator for strncasecmp to stop at;
// it also keeps "Content" from matching "Content-Length".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A URL as libcurl itself reads it for the transfer, so that the transport rule judges exactly the host that
// would be contacted (a parser of our own could disagree on "http://127.0.0.1@elsewhere/").
struct UrlParts {
    // Scheme and host are in lower case, port is empty unless the URL spells one out, and path is
    // at least "/". An IPv6 host keeps its square brackets.
    std::string scheme, host, port, path;
};

std::optional<UrlParts> parseUrl(std::string_view url) {
    // libcurl takes a C string and would stop at an embedded NUL, so the rule would judge a
    // shorter address than the text holds. Such a URL counts as malformed.
    if (url.empty() || url.find('\0') != std::string_view::npos)
        return std::nullopt;
    const Curl* api = curl();
    if (!api)
        return std::nullopt;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(api->url(), api->url_cleanup);
    // Schemes libcurl cannot transfer still parse, so allowed() turns them down by scheme and
    // forLog can name them, where they would otherwise look malformed.
    if (!handle || api->url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    // The text from url_get is libcurl's allocation and must go back through its own free, hence
    // the copy first. False means the URL has no such part, which is an error for scheme and host
    // but normal for port.
    const auto part = [&](CURLUPart which, std::string& out) {
        char* value = nullptr;
        if (api->url_get(handle.get(), which, &value, 0) != CURLUE_OK || !value)
            return false;
        out = value;
        api->free(value);
        return true;
    };
    UrlParts parts;
    if (!part(CURLUPART_SCHEME, parts.scheme) || !part(CURLUPART_HOST, parts.host) || parts.host.empty())
        return std::nullopt;
    part(CURLUPART_PATH, parts.path);
    if (parts.path.empty())
        parts.path.push_back('/');
    part(CURLUPART_PORT, parts.port);
    parts.scheme = lowered(parts.scheme);
    parts.host = lowered(parts.host);
    return parts;
}

// Scheme, host and path only: queries carry keys and tokens that have no place in a log.
std::string forLog(std::string_view url) {
    // A user name, password or fragment is left out along with the query, since none of them is
    // ever copied into UrlParts. What remains, such as scheme "https", host "h", port "8443" and
    // path "/a", is joined back in that order.
    const auto parts = parseUrl(url);
    if (!parts)
        return "(malformed URL)";
    return parts->scheme + "://" + parts->host + (parts->port.empty() ? "" : ":" + parts->port) + parts->path;
}

// The characters HTTP allows in a method or a header name. Empty text fails, and so does a space,
// a colon or a line break, any of which would change how the request line or header line is split.
bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c);
    });
}

// Nothing that could end a header line early and smuggle another header or request.
bool isHeaderValue(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Whether a cookie line of libcurl's jar (Netscape format: domain, subdomains, path, secure, expiry, name,
// value) would be sent to that host and path.
bool cookieApplies(std::string_view line, const std::string& host, const std::string& path) {
    std::vector<std::string_view> fields;
    // Three tabs are needed, so that the path field is known to be complete. A line with fewer
    // matches nothing, and deleteCookiesForUrl then keeps it. The fields are views into the line
    // and live no longer than it does.
    for (std::size_t start = 0; fields.size() < 3;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos)
            return false;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    std::string_view domain = fields[0];
    // The jar marks HttpOnly cookies by a prefix on the domain field; left in place it would make
    // the line look like a comment and the domain match no host.
    if (domain.starts_with("#HttpOnly_"))
        domain.remove_prefix(std::strlen("#HttpOnly_"));
    if (domain.starts_with('.'))
        domain.remove_prefix(1);
    const std::string cookieDomain = lowered(domain);
    // Without the subdomain flag the host must be equal. With it, the added dot keeps the match on
    // a label boundary: for the domain "b.c", host "a.b.c" ends with ".b.c" and matches, while
    // "ab.c" does not. The host must already be in lower case, as parseUrl leaves it.
    const bool hostMatches =
        host == cookieDomain ||
        (fields[1] == "TRUE" && host.size() > cookieDomain.size() && host.ends_with("." + cookieDomain));
    return hostMatches && path.starts_with(fields[2]);
}

// Other 3xx replies, such as 300 and 304, are not followed and reach the caller as ordinary
// answers.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Erases every header of that name, since the list may hold the same name more than once.
void removeHeader(HttpClient::Headers& headers, std::string_view name) {
    std::erase_if(headers, [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

// What a request's completion needs once the exchange is over; shared by the caller's cancel and the task
// that runs the completion, so that exactly one of them wins.
struct Ticket {
    // Guards the two flags, of which at most one ever becomes true: cancel sets cancelled unless
    // started is set, and the completion's task sets started unless cancelled is set. Whichever
    // takes the mutex first decides.
    std::mutex mutex;
    bool cancelled = false;
    bool started = false;
};

// One request from start to answer, across its redirects. Its address is given to libcurl as
// callback data, so it must neither move nor be copied, and it must stay alive while its handle is
// in the multi handle; the active table holds the reference for that time.
struct Transfer {
    HttpClient::RequestId id = 0;
    HttpClient::Request request;
    HttpClient::Completion completion;
    std::promise<HttpClient::Response>* waiter = nullptr; // a sendSync caller
    std::shared_ptr<Ticket> ticket;

    // The current hop: redirects change them.
    std::string url;
    // Starts as the request's method, but a redirect may turn it into GET, so the code for a hop
    // reads this one and not request.method.
    std::string method;
    bool sendsBody = false;
    int redirects = 0;
    // Set once in makeTransfer and shared by the hops: with a 60-second timeout and a first hop of
    // 12 seconds, the second gets 48.
    Clock::time_point deadline;

    // Owned here and released by the destructor. libcurl does not copy the header list, so it has
    // to last as long as the handle that uses it.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::FILE* file = nullptr;
    // The length announced to the server, taken from the file's size or from the body in memory,
    // and also the highest offset onSeek accepts.
    curl_off_t bodySize = 0;
    std::size_t bodyOffset = 0;

    HttpClient::Response response;
    std::size_t headerBytes = 0;
    // Set by the callbacks before they abort. libcurl then reports only a general failure, and
    // finished reads these flags to tell the caller the real cause.
    bool tooLarge = false;
    bool fileFailed = false;
    char errorText[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // A handle or a header list is only ever made through a loaded library.
        if (easy)
            curl()->easy_cleanup(easy);
        if (headerList)
            curl()->slist_free_all(headerList);
        if (file)
            std::fclose(file);
    }
};

// libcurl calls this with successive pieces of the body. The check comes before the insert, so the
// stored body never passes the cap, and one of exactly the cap's size is still accepted.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.response.body.size() + bytes > HttpClient::kMaxBodyBytes) {
        transfer.tooLarge = true;
        return 0; // ends the transfer
    }
    transfer.response.body.insert(transfer.response.body.end(), data, data + bytes);
    return bytes;
}

// Called once per header line, the status line and the closing blank line included. Returning a
// count other than the one given makes libcurl abort the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Interim replies count too, because the sum is not reset at a new status line; a server
    // cannot get past the cap by sending many of them. It restarts with each redirect hop.
    transfer.headerBytes += bytes;
    if (transfer.headerBytes > kMaxHeaderBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) { // a new reply (after a 100 Continue): only the last one's headers count
        transfer.response.headers.clear();
        return bytes;
    }
    // The blank line that ends the headers has no colon and is passed over here. For
    // "Content-Length: 10" the name is what precedes the first colon and the value, once trimmed,
    // is "10".
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return bytes;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    const std::string_view name = line.substr(0, colon);
    transfer.response.headers.emplace_back(std::string(name), std::string(value));
    // A body announced past the cap is refused before it arrives.
    std::uint64_t length = 0;
    // A HEAD reply may announce the length of a body it does not send, so it is exempt. A length
    // that is no number, or too big for 64 bits, is not refused here; onBody still applies the cap
    // to what arrives.
    if (transfer.method != "HEAD" && equalsIgnoringCase(name, "Content-Length") &&
        std::from_chars(value.data(), value.data() + value.size(), length).ec == std::errc() &&
        length > HttpClient::kMaxBodyBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    return bytes;
}

// Hands libcurl the next piece of the body, from the open file if there is one, otherwise from
// memory. Zero means the end, so a read error must be reported as an abort or a cut-off body would
// look complete.
std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t room = size * count;
    if (transfer.file) {
        const std::size_t got = std::fread(buffer, 1, room, transfer.file);
        if (got == 0 && std::ferror(transfer.file)) {
            transfer.fileFailed = true;
            return CURL_READFUNC_ABORT;
        }
        return got;
    }
    const auto& body = transfer.request.body;
    // With a body of 10 bytes, an offset of 8 and room for 16, n is 2; the next call gets 0. The
    // inner min keeps the unsigned subtraction from wrapping round.
    const std::size_t n = std::min(room, body.size() - std::min(body.size(), transfer.bodyOffset));
    std::memcpy(buffer, body.data() + transfer.bodyOffset, n);
    transfer.bodyOffset += n;
    return n;
}

// libcurl rewinds the body when it must send it again (a reused connection that had closed).
int onSeek(void* user, curl_off_t offset, int origin) {
    auto& transfer = *static_cast<Transfer*>(user);
    // An offset equal to the size is valid and means that nothing is left to send. CANTSEEK tells
    // libcurl that this seek is not supported, while FAIL below ends the transfer.
    if (origin != SEEK_SET || offset < 0 || offset > transfer.bodySize)
        return CURL_SEEKFUNC_CANTSEEK;
    if (transfer.file)
        return ::fseeko(transfer.file, offset, SEEK_SET) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    transfer.bodyOffset = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// Groups libcurl's codes by what a caller can act on: Connect covers name lookup, connecting and
// TLS set-up, so the failures that come before a request is answered. Codes not listed become
// ConnectionLost.
HttpClient::Error errorFor(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpClient::Error::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpClient::Error::Connect;
    case CURLE_URL_MALFORMAT:
        return HttpClient::Error::Policy;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpClient::Error::TooManyRedirects;
    default:
        return HttpClient::Error::ConnectionLost;
    }
}

} // namespace

struct HttpClient::Impl : std::enable_shared_from_this<HttpClient::Impl> {
    // Guards jobs, stopping, the start of the thread and the set-up of multi and share. Once set,
    // multi does not change until the destructor, so post and stop may use their copy after
    // unlocking.
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
    // Made by the network thread as it starts (under the mutex, which post and stop take to wake it), so that
    // the library loads there.
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    // Atomic because callers on different threads take numbers at once. Counting starts at 1,
    // which leaves 0 as the value of a Transfer that has no number yet.
    std::atomic<RequestId> nextId{1};

    // The requests whose completion has not started, so that cancel can find them.
    std::mutex ticketMutex;
    // Filled by send alone; a sendSync request has no ticket, so cancel does not find it. An entry
    // goes when its completion starts or when it is cancelled.
    std::unordered_map<RequestId, std::shared_ptr<Ticket>> tickets;

    // The network thread's own: the transfers under way.
    std::unordered_map<RequestId, std::shared_ptr<Transfer>> active;

    // Both are null if no request ever started the network thread. Otherwise stop must have joined
    // it first, since the thread uses both handles until it leaves run.
    ~Impl() {
        if (multi)
            curl()->multi_cleanup(multi);
        if (share)
            curl()->share_cleanup(share);
    }

    // Runs the job on the network thread, starting that thread first if need be; false once the client
    // stops, or when libcurl cannot be loaded.
    bool post(std::function<void()> job) {
        if (!curl())
            return false;
        CURLM* wake = nullptr;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return false;
            jobs.push_back(std::move(job));
            // The new thread's first act on shared state is to take this mutex, so it cannot look
            // at the queue before this job is in it.
            if (!thread.joinable() && !stopping)
                thread = std::thread([this] { run(); });
            wake = multi;
        }
        // A thread still starting finds the job before it first waits.
        if (wake)
            curl()->multi_wakeup(wake);
        return true;
    }

    void stop() {
        CURLM* wake = nullptr;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            wake = multi;
        }
        // Cuts a multi_poll short, so that the thread sees the flag at once and not after up to a
        // second.
        if (wake)
            curl()->multi_wakeup(wake);
        // Read without the mutex: with stopping set, post no longer starts a thread. A second call
        // finds the thread already joined and does nothing. Called on the network thread itself,
        // it would wait for its own end.
        if (thread.joinable())
            thread.join();
    }

    // The network thread's loop: run the posted jobs, let libcurl move its transfers on, settle
    // those that ended, then wait for traffic or a wake-up.
    void run() {
        pthread_setname_np(pthread_self(), "HttpClient");
        ThreadHooks::enter("HttpClient");
        const Curl& api = *curl();
        {
            std::lock_guard lock(mutex);
            multi = api.multi_init();
            share = api.share_init();
            // Every transfer runs on this thread, so the shared jar needs no lock of its own.
            api.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        for (;;) {
            std::deque<std::function<void()>> due;
            bool stop = false;
            {
                std::lock_guard lock(mutex);
                // Jobs and flag are taken under one lock, so a job that post accepted is still run
                // when stop comes right after it; a transfer it starts is then answered below. The
                // jobs run unlocked, which lets other threads post meanwhile.
                due.swap(jobs);
                stop = stopping;
            }
            ThreadHooks::enter();
            for (auto& job : due)
                job();
            if (stop)
                break;
            int running = 0;
            curl()->multi_perform(multi, &running);
            // The results are copied out first because a message from multi_info_read is no longer
            // valid once its handle is removed, and finished removes it and may add another for a
            // redirect.
            std::vector<std::pair<CURL*, CURLcode>> done;
            int left = 0;
            while (CURLMsg* message = curl()->multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE)
                    done.emplace_back(message->easy_handle, message->data.result);
            for (const auto& [easy, result] : done)
                finished(easy, result);
            {
                std::lock_guard lock(mutex);
                // A job may have been posted while the transfers were driven, so the queue is
                // looked at again before waiting, or the job could sit there until the poll ends.
                if (!jobs.empty() || stopping)
                    continue;
            }
            curl()->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // What is still running at the stop gets an answer too; without it a sendSync caller would
        // wait for ever. The handles leave the multi handle before clear() releases the transfers
        // that own them.
        for (auto& [id, transfer] : active) {
            curl()->multi_remove_handle(multi, transfer->easy);
            transfer->response.error = Error::Cancelled;
            transfer->response.message = "the HTTP client stopped";
            deliver(*transfer);
        }
        active.clear();
    }

    // Starts one hop, first or redirected, on the network thread. It ends with the transfer in
    // active, answered through fail, or dropped without an answer because it was cancelled.
    void begin(const std::shared_ptr<Transfer>& transfer) {
        if (transfer->ticket) {
            std::lock_guard lock(transfer->ticket->mutex);
            if (transfer->ticket->cancelled)
                return;
        }
        // Every hop gets a fresh handle (the multi handle keeps the connections): a reset one loses, without
        // freeing it, the cookie-engine list the shared jar sets.
        if (transfer->easy)
            curl()->easy_cleanup(std::exchange(transfer->easy, nullptr));
        if (!(transfer->easy = curl()->easy_init()))
            return fail(*transfer, Error::Connect, "no transfer handle");
        // The file is opened on the first hop and kept for the later ones, where configure rewinds
        // it. It must be a regular file because its size is announced as the body's length. When a
        // body file is named, request.body is not sent.
        if (!transfer->request.bodyFile.empty() && !transfer->file) {
            transfer->file = std::fopen(transfer->request.bodyFile.c_str(), "rb");
            struct stat info {};
            if (!transfer->file || ::fstat(::fileno(transfer->file), &info) != 0 || !S_ISREG(info.st_mode))
                return fail(*transfer, Error::File,
                            "cannot read the body file " + transfer->request.bodyFile + ": " +
                                std::strerror(errno));
            transfer->bodySize = info.st_size;
        } else if (transfer->request.bodyFile.empty()) {
            transfer->bodySize = static_cast<curl_off_t>(transfer->request.body.size());
        }
        // What is left of the request's whole time, not a fresh allowance, so a chain of redirects
        // cannot outlast the caller's timeout.
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(transfer->deadline - Clock::now()).count();
        if (remaining <= 0)
            return fail(*transfer, Error::Timeout, "timed out between redirects");
        configure(*transfer, remaining);
        if (curl()->multi_add_handle(multi, transfer->easy) != CURLM_OK)
            return fail(*transfer, Error::Connect, "the transfer could not start");
        active[transfer->id] = transfer;
    }

    // Sets up a fresh handle for the current hop. The calls go through a plain variadic pointer,
    // without the type checks of curl.h's macros, so the arguments must have the exact type
    // expected: long for switches (hence 0L and 1L), curl_off_t for the body size.
    void configure(Transfer& transfer, long long milliseconds) {
        CURL* easy = transfer.easy;
        // An empty text tells finished that libcurl wrote no message of its own. Body offset and
        // file go back to the start because a 307 or 308 sends the same body again.
        transfer.errorText[0] = 0;
        transfer.bodyOffset = 0;
        if (transfer.file)
            std::rewind(transfer.file);
        curl()->easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
        curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, one hop at a time, so that each hop passes the transport rule before
        // it connects.
        curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which do not work reliably in a
        // program with several threads.
        curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // A proxy from the environment must not carry this machine's own traffic elsewhere.
        curl()->easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // libcurl takes 0 to mean no limit at all, so at least 1 is passed. makeTransfer caps the
        // timeout below a million seconds, which is under 1e9 milliseconds and fits even a 32-bit
        // long.
        curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                            static_cast<long>(std::max<long long>(1, milliseconds)));
        curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
        curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
        curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
        curl()->easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl()->easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        // HEAD comes first as it never has a body. Any method with a body uses libcurl's POST
        // path, and CUSTOMREQUEST then changes only the word sent: a PUT reads its body through
        // onRead just as a POST does. Methods without a body, such as DELETE, are a GET with
        // another word.
        if (transfer.method == "HEAD") {
            curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (transfer.sendsBody) {
            curl()->easy_setopt(easy, CURLOPT_POST, 1L);
            curl()->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, transfer.bodySize);
            curl()->easy_setopt(easy, CURLOPT_READFUNCTION, &onRead);
            curl()->easy_setopt(easy, CURLOPT_READDATA, &transfer);
            curl()->easy_setopt(easy, CURLOPT_SEEKFUNCTION, &onSeek);
            curl()->easy_setopt(easy, CURLOPT_SEEKDATA, &transfer);
            if (transfer.method != "POST")
                curl()->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, transfer.method.c_str());
        } else if (transfer.method == "GET") {
            curl()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else {
            curl()->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, transfer.method.c_str());
        }
        // The previous hop's list is freed only now, after begin has cleaned up the handle that
        // used it. The list is built anew because a redirect may have removed headers from the
        // request.
        curl()->slist_free_all(transfer.headerList);
        transfer.headerList = nullptr;
        for (const auto& [name, value] : transfer.request.headers)
            transfer.headerList = curl()->slist_append(transfer.headerList, (name + ": " + value).c_str());
        // No "Expect: 100-continue" wait before a body: every server of ours answers at once.
        transfer.headerList = curl()->slist_append(transfer.headerList, "Expect:");
        curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
        // The cookies live in the share handle, so they outlast the handles that are replaced at
        // each hop. A request with another setting runs without the cookie engine and neither
        // reads nor fills the jar.
        if (transfer.request.cookies == Cookies::Shared) {
            curl()->easy_setopt(easy, CURLOPT_SHARE, share);
            curl()->easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // the cookie engine on, with no file
        }
    }

    // Settles one ended hop: a failure, a redirect to follow or a reply to deliver.
    void finished(CURL* easy, CURLcode result) {
        Transfer* raw = nullptr;
        curl()->easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
        curl()->multi_remove_handle(multi, easy);
        const auto found = raw ? active.find(raw->id) : active.end();
        if (found == active.end())
            return;
        // This reference keeps the transfer alive once it has left the table, until it is
        // delivered or begin enters it again for the next hop.
        const std::shared_ptr<Transfer> transfer = found->second;
        active.erase(found);
        Response& response = transfer->response;
        long status = 0;
        curl()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Stays 0 when the exchange ended before any status line came.
        response.status = static_cast<int>(status);
        if (const char* effective = nullptr;
            curl()->easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            response.url = effective;
        if (result != CURLE_OK) {
            // The flags are read before libcurl's code, which only says that a callback stopped
            // the transfer. The partial body is dropped for an oversized reply; after other
            // failures, what had arrived stays in the response beside the error.
            if (transfer->tooLarge) {
                response.body.clear();
                return fail(*transfer, Error::TooLarge, "the reply is larger than the client accepts");
            }
            if (transfer->fileFailed)
                return fail(*transfer, Error::File, "reading the body file failed");
            return fail(*transfer, errorFor(result),
                        transfer->errorText[0] ? transfer->errorText : curl()->easy_strerror(result));
        }
        // libcurl gives the target as an absolute URL, already resolved against the current one,
        // so it can be judged as it stands. A redirect status without a target is delivered like
        // any other reply.
        const char* location = nullptr;
        if (isRedirect(status) && curl()->easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location)
            return redirect(transfer, status, location);
        deliver(*transfer);
    }

    // Takes the target by value because the text belongs to the easy handle, which begin frees
    // before the next hop uses it.
    void redirect(const std::shared_ptr<Transfer>& transfer, long status, std::string next) {
        // Checked before counting up: if the limit were 5, five hops would be followed and the
        // sixth redirect refused.
        if (transfer->redirects >= kMaxRedirects)
            return fail(*transfer, Error::TooManyRedirects,
                        "more than " + std::to_string(kMaxRedirects) + " redirects");
        if (!allowed(next))
            return fail(*transfer, Error::Policy,
                        "a redirect to " + forLog(next) + " is refused by the transport rule");
        // After a 303 everything but HEAD becomes GET; after a 301 or 302 only POST does. So a
        // POST answered with 302 goes on as a GET without a body, while a PUT keeps method and
        // body, as does any request after 307 or 308. The headers that described the dropped body
        // go with it.
        if ((status == 303 && transfer->method != "HEAD") ||
            ((status == 301 || status == 302) && transfer->method == "POST")) {
            transfer->method = "GET";
            transfer->sendsBody = false;
            removeHeader(transfer->request.headers, "Content-Type");
            removeHeader(transfer->request.headers, "Content-Length");
        }
        const auto from = parseUrl(transfer->url), to = parseUrl(next);
        // An address that cannot be read counts as another host. The headers are taken out of the
        // request itself, so they do not come back if a later hop returns to the first host.
        if (!from || !to || from->host != to->host) {
            removeHeader(transfer->request.headers, "Authorization");
            removeHeader(transfer->request.headers, "Cookie");
        }
        transfer->url = std::move(next);
        ++transfer->redirects;
        // The redirect's own headers and body must not run into the next reply. This empties
        // response.url too, and deliver fills it with the current hop's address if the hop ends
        // before libcurl names one.
        transfer->response = Response{};
        transfer->headerBytes = 0;
        begin(transfer);
    }

    void fail(Transfer& transfer, Error error, std::string message) {
        transfer.response.error = error;
        transfer.response.message = std::move(message);
        Log::warning("HttpClient: %s %s: %s (%s)", transfer.method.c_str(), forLog(transfer.url).c_str(),
                     describe(error), transfer.response.message.c_str());
        deliver(transfer);
    }

    // Hands the outcome to the waiting caller, or posts the completion to the request's queue.
    void deliver(Transfer& transfer) {
        if (transfer.response.url.empty())
            transfer.response.url = transfer.url;
        if (transfer.waiter) {
            transfer.waiter->set_value(std::move(transfer.response));
            transfer.waiter = nullptr;
            return;
        }
        postCompletion(transfer.id, transfer.ticket, std::move(transfer.completion), transfer.request.queue,
                       std::move(transfer.response));
    }

    // The task checks the ticket when it runs, not when it is posted, so a cancel still wins while
    // the task waits in the queue. It holds the client weakly: the completion runs even if the
    // client is gone by then.
    void postCompletion(RequestId id, std::shared_ptr<Ticket> ticket, Completion completion,
                        const std::shared_ptr<DispatchQueue>& queue, Response response) {
        auto task = [weak = weak_from_this(), id, ticket = std::move(ticket),
                     completion = std::move(completion), response = std::move(response)] {
            {
                std::lock_guard lock(ticket->mutex);
                if (ticket->cancelled)
                    return;
                ticket->started = true;
            }
            // The ticket's mutex is released before ticketMutex is taken, and cancel never holds
            // both either, so the two cannot deadlock. The completion runs with neither held and
            // may itself call send or cancel.
            if (const auto self = weak.lock()) {
                std::lock_guard lock(self->ticketMutex);
                self->tickets.erase(id);
            }
            if (completion)
                completion(response);
        };
        (queue ? *queue : DispatchQueue::main()).async(std::move(task));
    }

    // Checks a request before it goes anywhere; the refusal's text, or nothing when it may go.
    static std::optional<std::string> refusal(const Request& request) {
        if (!allowed(request.url))
            return "the transport rule refuses " + forLog(request.url) +
                   " (https, or plain http to this machine only)";
        // Neither is echoed: a malformed one may hold line breaks that would forge log lines.
        if (!isToken(request.method))
            return "a malformed method is refused";
        for (const auto& [name, value] : request.headers)
            if (!isToken(name) || !isHeaderValue(value))
                return "a malformed header is refused";
        return std::nullopt;
    }

    std::shared_ptr<Transfer> makeTransfer(Request request) {
        auto transfer = std::make_shared<Transfer>();
        // The fields are copied out of the request before it is moved into the transfer below.
        transfer->id = nextId++;
        transfer->url = request.url;
        transfer->method = request.method;
        // POST and PUT count as having a body even when it is empty, so that a length of 0 is
        // announced.
        transfer->sendsBody =
            request.method != "HEAD" && (!request.bodyFile.empty() || !request.body.empty() ||
                                         request.method == "POST" || request.method == "PUT");
        // Zero, negative, not-a-number or a million seconds and more all fall back to 60, because
        // both comparisons must hold. The upper bound also keeps the conversion to clock ticks in
        // range.
        const double seconds = request.timeout > 0 && request.timeout < 1e6 ? request.timeout : 60.0;
        transfer->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(seconds));
        transfer->request = std::move(request);
        return transfer;
    }
};

// Searches from the end, so the last header wins when a name occurs more than once. Headers of
// interim replies and of earlier hops are already gone by then.
std::optional<std::string> HttpClient::Response::header(std::string_view name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (equalsIgnoringCase(it->first, name))
            return it->second;
    return std::nullopt;
}

// Made at first use and destroyed as the program exits, which stops the network thread and answers
// running transfers as cancelled.
HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

// The state is held by a shared pointer so that queued completions can refer to it weakly after
// the client has gone.
HttpClient::HttpClient() : _impl(std::make_shared<Impl>()) {
    // Completions go to the main queue, which must therefore outlive the shared client.
    DispatchQueue::main();
}

HttpClient::~HttpClient() {
    _impl->stop();
}

// There is no restart: requests sent afterwards are answered with Cancelled. The destructor may
// follow, as stopping twice does no harm.
void HttpClient::stop() {
    _impl->stop();
}

// The completion never runs inside this call, whether the request is refused, cannot be posted or
// is sent; it comes through the request's queue, or the main queue if none is given.
HttpClient::RequestId HttpClient::send(Request request, Completion completion) {
    auto transfer = _impl->makeTransfer(std::move(request));
    transfer->completion = std::move(completion);
    transfer->ticket = std::make_shared<Ticket>();
    {
        std::lock_guard lock(_impl->ticketMutex);
        // Registered before the job is posted, otherwise the completion could start first and its
        // erase would miss the entry, leaving it in the table.
        _impl->tickets[transfer->id] = transfer->ticket;
    }
    const RequestId id = transfer->id;
    if (const auto refused = Impl::refusal(transfer->request)) {
        // Refused before any connection; still answered later on the queue, as every request is.
        transfer->response.error = Error::Policy;
        transfer->response.message = *refused;
        Log::warning("HttpClient: %s", refused->c_str());
        _impl->deliver(*transfer);
        return id;
    }
    // The job holds a raw pointer because jobs run only on the network thread, which the
    // destructor joins while it still holds the state.
    if (!_impl->post([impl = _impl.get(), transfer] { impl->begin(transfer); })) {
        transfer->response.error = Error::Cancelled;
        _impl->deliver(*transfer);
    }
    return id;
}

// True means that the completion will not run. False means that the id is unknown, was cancelled
// before, or that its completion has already started.
bool HttpClient::cancel(RequestId id) {
    std::shared_ptr<Ticket> ticket;
    {
        std::lock_guard lock(_impl->ticketMutex);
        const auto found = _impl->tickets.find(id);
        if (found == _impl->tickets.end())
            return false;
        ticket = found->second;
        _impl->tickets.erase(found);
    }
    {
        std::lock_guard lock(ticket->mutex);
        // The task can start between the table lookup and this lock, so the flag has to be read
        // again under the ticket's own mutex.
        if (ticket->started)
            return false;
        ticket->cancelled = true;
    }
    // Stops the traffic, while the ticket alone already silences the completion. Jobs run in
    // order, so begin has had its turn by now: either it saw the cancelled flag and did nothing,
    // or the transfer is in active unless it has ended since.
    _impl->post([impl = _impl.get(), id] {
        const auto found = impl->active.find(id);
        if (found == impl->active.end())
            return;
        curl()->multi_remove_handle(impl->multi, found->second->easy);
        impl->active.erase(found);
    });
    return true;
}

// Blocks the caller until the network thread answers. A refusal returns straight away, without a
// ticket or a transfer being made.
HttpClient::Response HttpClient::sendSync(Request request) {
    Response refused;
    refused.error = Error::Policy;
    refused.url = request.url;
    if (DispatchQueue::isMainThread()) {
        refused.message = "sendSync would block the main thread";
        Log::error("HttpClient: a request to %s refused: the main thread never waits on the network",
                   forLog(request.url).c_str());
        return refused;
    }
    if (const auto reason = Impl::refusal(request)) {
        refused.message = *reason;
        Log::warning("HttpClient: %s", reason->c_str());
        return refused;
    }
    // The promise lives on this stack and the network thread keeps a bare pointer to it. A new
    // path in begin or finished that returned without deliver would leave the caller waiting for
    // ever.
    std::promise<Response> waiter;
    auto outcome = waiter.get_future();
    auto transfer = _impl->makeTransfer(std::move(request));
    transfer->waiter = &waiter;
    // When the client has stopped, deliver keeps the promise on this thread, so get() below
    // returns at once.
    if (!_impl->post([impl = _impl.get(), transfer] { impl->begin(transfer); })) {
        transfer->response.error = Error::Cancelled;
        _impl->deliver(*transfer);
    }
    return outcome.get();
}

// Runs on the network thread, which owns the jar, and returns once the cookies are gone. It must
// not be called on that thread, where it would wait for a job that cannot start. If the client has
// stopped, nothing is deleted.
void HttpClient::deleteCookiesForUrl(const std::string& url) {
    const auto parts = parseUrl(url);
    if (!parts) {
        Log::warning("HttpClient: no cookies deleted for a malformed URL");
        return;
    }
    std::promise<void> done;
    const bool queued = _impl->post([impl = _impl.get(), host = parts->host, path = parts->path, &done] {
        // The jar has no call to forget one site: keep the other cookies, empty it, and put them back.
        if (CURL* easy = curl()->easy_init()) {
            // A short-lived handle that makes no transfer; attaching the share gives it access to
            // the common jar.
            curl()->easy_setopt(easy, CURLOPT_SHARE, impl->share);
            curl_slist* cookies = nullptr;
            if (curl()->easy_getinfo(easy, CURLINFO_COOKIELIST, &cookies) == CURLE_OK) {
                std::vector<std::string> kept;
                for (const curl_slist* cookie = cookies; cookie; cookie = cookie->next)
                    if (!cookieApplies(cookie->data, host, path))
                        kept.emplace_back(cookie->data);
                // The lines belong to this list, so those to keep were copied out of it first.
                // They go back in the same text form in which libcurl listed them.
                curl()->slist_free_all(cookies);
                curl()->easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
                for (const std::string& line : kept)
                    curl()->easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
            }
            curl()->easy_cleanup(easy);
        }
        done.set_value();
    });
    if (queued)
        done.get_future().wait();
}

bool HttpClient::allowed(std::string_view url) {
    const auto parts = parseUrl(url);
    if (!parts)
        return false;
    if (parts->scheme == "https")
        return true;
    return parts->scheme == "http" &&
           (parts->host == "127.0.0.1" || parts->host == "[::1]" || parts->host == "localhost");
}

const char* HttpClient::describe(Error error) {
    // There is no default case, so a compiler that warns about incomplete switches points out a
    // new error without a text; the last return covers values outside the enumeration.
    switch (error) {
    case Error::None:
        return "no error";
    case Error::Policy:
        return "refused";
    case Error::Connect:
        return "cannot connect";
    case Error::Timeout:
        return "timed out";
    case Error::ConnectionLost:
        return "connection lost";
    case Error::TooLarge:
        return "reply too large";
    case Error::TooManyRedirects:
        return "too many redirects";
    case Error::File:
        return "body file unreadable";
    case Error::Cancelled:
        return "cancelled";
    }
    return "unknown error";
}

} // namespace platform
