// The smallest X server that a client can connect to, and that has no extension at all: Xvfb
// cannot be started without SHAPE. It listens on the loopback address for one client, prints its
// display number once it listens, accepts the connection setup, answers every QueryExtension
// with "not present" and ignores every other request. It ends when the client leaves, or after
// 30 s. Little-endian clients only.
// Usage: x_server_without_shape
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool readAll(int fd, void* data, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const std::vector<unsigned char>& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v));
    put16(out, std::uint16_t(v >> 16));
}
std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t(3); }

// Connection accepted: one 640 x 480 screen of depth 24, no pixmap formats, no visuals.
std::vector<unsigned char> setupReply()
{
    const char vendor[] = "fake";
    std::vector<unsigned char> body;
    put32(body, 1);           // release number
    put32(body, 0x00200000);  // resource id base
    put32(body, 0x001fffff);  // resource id mask
    put32(body, 0);           // motion buffer size
    put16(body, sizeof vendor - 1);
    put16(body, 0xffff);  // maximum request length
    body.push_back(1);    // screens
    body.push_back(0);    // pixmap formats
    body.push_back(0);    // image byte order: LSBFirst
    body.push_back(0);    // bitmap bit order
    body.push_back(32);   // scanline unit
    body.push_back(32);   // scanline pad
    body.push_back(8);    // min keycode
    body.push_back(255);  // max keycode
    put32(body, 0);
    for (std::size_t i = 0; i < padded(sizeof vendor - 1); ++i) body.push_back(i < sizeof vendor - 1 ? vendor[i] : 0);
    put32(body, 0x100);  // root
    put32(body, 0x20);   // default colormap
    put32(body, 0xffffff);
    put32(body, 0);
    put32(body, 0);  // current input masks
    put16(body, 640);
    put16(body, 480);
    put16(body, 169);
    put16(body, 127);
    put16(body, 1);
    put16(body, 1);
    put32(body, 0x21);  // root visual
    body.push_back(0);
    body.push_back(0);
    body.push_back(24);
    body.push_back(0);  // depths

    std::vector<unsigned char> reply{1, 0};
    put16(reply, 11);
    put16(reply, 0);
    put16(reply, std::uint16_t(body.size() / 4));
    reply.insert(reply.end(), body.begin(), body.end());
    return reply;
}

}  // namespace

int main()
{
    alarm(30);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return 1;
    int display = -1;
    for (int n = 40; n < 100 && display < 0; ++n) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) display = n;
    }
    if (display < 0 || listen(listener, 1) != 0) return 1;
    std::printf("%d\n", display);
    std::fflush(stdout);

    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) return 1;
    unsigned char setup[12];
    if (!readAll(client, setup, sizeof setup) || setup[0] != 'l') return 1;
    const std::size_t authName = setup[6] | (setup[7] << 8), authData = setup[8] | (setup[9] << 8);
    std::vector<unsigned char> auth(padded(authName) + padded(authData));
    if (!readAll(client, auth.data(), auth.size()) || !writeAll(client, setupReply())) return 1;

    std::uint16_t sequence = 0;
    unsigned char header[4];
    while (readAll(client, header, sizeof header)) {
        ++sequence;
        std::size_t length = std::size_t(header[2] | (header[3] << 8)) * 4;
        if (length == 0) {  // a big request: the length follows
            unsigned char big[4];
            if (!readAll(client, big, sizeof big)) break;
            length = std::size_t(big[0] | (big[1] << 8) | (big[2] << 16) | (std::uint32_t(big[3]) << 24)) * 4 - 4;
        }
        std::vector<unsigned char> rest(length >= 4 ? length - 4 : 0);
        if (!readAll(client, rest.data(), rest.size())) break;
        if (header[0] == 98) {  // QueryExtension: not present
            std::vector<unsigned char> reply{1, 0};
            put16(reply, sequence);
            reply.resize(32, 0);
            if (!writeAll(client, reply)) break;
        }
    }
    close(client);
    close(listener);
    return 0;
}
