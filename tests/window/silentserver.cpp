// A display server that accepts connections and never answers: listens on
// the first free TCP port 6000 + N (N from 40 to 99) of 127.0.0.1, prints N,
// and holds every connection open until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 1;
    int n = 40;
    for (; n < 100; ++n) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<unsigned short>(6000 + n));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
    }
    if (n == 100 || listen(s, 8) != 0) return 1;
    std::printf("%d\n", n);
    std::fflush(stdout);
    std::vector<int> held;
    for (;;) {
        const int c = accept(s, nullptr, nullptr);
        if (c >= 0) held.push_back(c);
    }
}
