#pragma once
// A small HTTP server on 127.0.0.1 for the update check's tests, with the
// misbehaviour a real server or network shows now and then: error statuses,
// a transfer cut short, a server that stops sending. One connection at a
// time, "Connection: close" after every answer. It listens on a free port
// from construction and stops in its destructor.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

struct Answer {
    enum class How {
        Whole,
        CutShort,      // announces the whole body, sends half of it, hangs up
        StallInBody,   // sends half of the body, then nothing more
        NeverAnswers,  // reads the request and sends nothing at all
        Crawl,         // sends the body ten bytes at a time, twenty times a second
        Endless,       // sends the body over and over until the client hangs up
    };
    int status = 200;
    std::string body;
    How how = How::Whole;
    // The Content-Length announced: -1 for the body's size, or none at all
    // for an endless body.
    long long statedLength = -1;
};

class Server {
public:
    Server() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 8) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(m_stop, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot start the loopback server");
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Loop(); });
    }

    ~Server() {
        const char byte = 0;
        (void)!::write(m_stop[1], &byte, 1);
        m_thread.join();
        ::close(m_listen);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // What to answer for `path` (as a file name: "/a b.bin" answers a
    // request for "/a%20b.bin"); any other path gets a 404 page.
    void Serve(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = std::move(answer);
    }

    // Forgets every answer given with Serve().
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.clear();
        m_requests.clear();
    }

    // The paths requested so far, in order, and the last User-Agent seen.
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::string UserAgent() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_userAgent;
    }

private:
    // Waits until `fd` is readable; false once the server is stopping or
    // after `timeoutMs`.
    bool WaitReadable(int fd, int timeoutMs) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) <= 0) return false;
        return !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP));
    }

    void Loop() {
        for (;;) {
            if (!WaitReadable(m_listen, -1)) return;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Handle(client);
            ::close(client);
        }
    }

    void Handle(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!WaitReadable(client, 5000)) return;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        const size_t pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        Answer answer{404, "<html><body><h1>404 Not Found</h1></body></html>\n"};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(path);
            const size_t agent = request.find("User-Agent: ");
            if (agent != std::string::npos)
                m_userAgent = request.substr(agent + 12, request.find("\r\n", agent) - agent - 12);
            const auto found = m_answers.find(Decode(path));
            if (found != m_answers.end()) answer = found->second;
        }
        // A stalled server holds the connection until the client gives up
        // (or the server stops).
        if (answer.how == Answer::How::NeverAnswers) {
            WaitReadable(client, 30000);
            return;
        }
        long long length = answer.statedLength;
        if (length < 0 && answer.how != Answer::How::Endless) length = static_cast<long long>(answer.body.size());
        const std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Status\r\n" +
                                 (length >= 0 ? "Content-Length: " + std::to_string(length) + "\r\n" : "") +
                                 "Connection: close\r\n\r\n";
        const std::string& body = answer.body;
        if (answer.how == Answer::How::Crawl || answer.how == Answer::How::Endless) {
            if (Send(client, head)) SendSlowly(client, body, answer.how == Answer::How::Crawl);
            return;
        }
        const size_t sent = answer.how == Answer::How::Whole ? body.size() : body.size() / 2;
        if (!Send(client, head) || !Send(client, body.substr(0, sent))) return;
        if (answer.how == Answer::How::StallInBody) WaitReadable(client, 30000);
    }

    // Crawls through `body` once, or sends it again and again at full speed,
    // until the client hangs up or the server stops.
    void SendSlowly(int client, const std::string& body, bool crawl) {
        if (body.empty()) return;
        const size_t step = crawl ? 10 : body.size();
        for (size_t done = 0; !crawl || done < body.size(); done += step) {
            if (!WaitWritable(client) || !Send(client, body.substr(crawl ? done : 0, step))) return;
            pollfd stop = {m_stop[0], POLLIN, 0};
            if (crawl && ::poll(&stop, 1, 50) != 0) return;  // stopping
        }
    }
    // False once the server is stopping, or after five seconds of a client
    // that reads nothing.
    bool WaitWritable(int fd) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0) return false;
        return !(fds[1].revents & POLLIN) && (fds[0].revents & POLLOUT);
    }

    static std::string Decode(const std::string& path) {
        std::string out;
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '%' && i + 2 < path.size()) {
                out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += path[i];
            }
        }
        return out;
    }

    static bool Send(int client, const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    unsigned short m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_requests;
    std::string m_userAgent;
};

}  // namespace loopback
