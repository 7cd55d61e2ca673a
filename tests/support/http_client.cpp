/*
 * Test helpers for making real HTTP requests and choosing ports. http_fetch runs one libcurl GET,
 * appends the body through a write callback and, on success, reads the status and content type; on
 * failure it fills only error, leaving status 0. Resolve entries pin host names to addresses.
 * free_tcp_port binds port 0, reads the chosen port and closes the socket at once, so the port may
 * be taken again before use.
 */
#include "support/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vormelle::testing {

namespace {

    // Returning the full byte count tells libcurl the data was consumed; any other value aborts
    // the transfer.
    std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target)
    {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

} // namespace

HttpReply http_fetch(const std::string& url, long timeout_ms, const std::vector<std::string>& resolve)
{
    HttpReply reply;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        reply.error = "curl_easy_init failed";
        return reply;
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout_ms);
    // Keeps libcurl from using signals for its timeout, which matters in threaded test runs.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &append_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    curl_slist* names = nullptr;
    for (const auto& entry : resolve)
        names = curl_slist_append(names, entry.c_str());
    // The list is freed only when this function returns, after curl_easy_perform has used it.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> resolved(names, &curl_slist_free_all);
    if (names != nullptr)
        curl_easy_setopt(curl.get(), CURLOPT_RESOLVE, names);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        reply.error = curl_easy_strerror(result);
        return reply;
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        reply.content_type = type;
    return reply;
}

int free_tcp_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the system pick; getsockname reads the number back.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!bound)
        throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

} // namespace vormelle::testing
