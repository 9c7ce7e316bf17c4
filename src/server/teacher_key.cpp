// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/teacher_key.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/random.h>
#include <unistd.h>

#include "system/file_bytes.h"

namespace {

// 16 random bytes are 128 bits, written as 32 hexadecimal digits.
constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kKeyDigits = 2 * kKeyBytes;
// The key file's first line is the key: what is read of it goes well past one.
constexpr std::size_t kLargestKeyFileBytes = 1024;

// Only lower-case digits pass, as randomKey writes them; a key typed in capitals is refused.
bool isKeyText(const std::string& text)
{
    return text.size() == kKeyDigits && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string randomKey()
{
    std::array<unsigned char, kKeyBytes> bits{};
    std::size_t filled = 0;
    // getrandom can return fewer bytes than asked for or be interrupted by a signal, so it is
    // called until the array is full.
    while (filled < bits.size()) {
        const ssize_t got = ::getrandom(bits.data() + filled, bits.size() - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An empty key tells the caller of the failure; errno is left as it is for teacherKeyOf to
        // report.
        if (got < 0) {
            return {};
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bits) {
        key += kDigits[byte >> 4];
        key += kDigits[byte & 0xf];
    }
    return key;
}

// Made exclusively, so that two servers started at once agree on one key.
// Returns 0 or the errno of the failure.
int writeNewKey(const std::string& path, const std::string& key)
{
    // O_EXCL makes the open fail with EEXIST if the file is there already, and mode 0600 keeps the
    // key from other users.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return errno;
    }
    const std::string line = key + "\n";
    const bool written = ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         ::fsync(descriptor) == 0;
    // Saved at once, since close and unlink can both change errno.
    const int error = errno;
    ::close(descriptor);
    // A half-written file is removed, or the next start would find it and refuse it as no key.
    if (!written) {
        ::unlink(path.c_str());
        return error;
    }
    return 0;
}

}  // namespace

TeacherKey keptTeacherKey(const std::string& folder)
{
    const std::string path = folder + "/" + kTeacherKeyFile;
    const RegularFileBytes kept = readRegularFile(path, kLargestKeyFileBytes, Links::followed);
    // A directory or another non-regular file with no error set passes this test and gets the
    // message below, which says to remove it.
    if (!kept.bytes && kept.error != 0 && kept.error != EISDIR) {
        return {{},
                "cannot read " + path + ": " + std::strerror(kept.error) +
                    " (the server makes it when it first starts)"};
    }
    // Without a newline, find gives npos and substr takes the whole text, so a key file lacking
    // its line end works too.
    const std::string key = kept.bytes ? kept.bytes->substr(0, kept.bytes->find('\n')) : std::string();
    if (!isKeyText(key)) {
        return {{}, path + " does not hold a key (32 hexadecimal digits); remove it to make a new one"};
    }
    return {key, {}};
}

TeacherKey teacherKeyOf(const std::string& folder)
{
    const std::string path = folder + "/" + kTeacherKeyFile;
    if (!std::filesystem::exists(path)) {
        const std::string key = randomKey();
        if (key.empty()) {
            return {{}, "cannot draw a random key: " + std::string(std::strerror(errno))};
        }
        const int error = writeNewKey(path, key);
        if (error == 0) {
            return {key, {}};
        }
        // EEXIST means that another server made the file after the exists check. Its key is then
        // read below, and the one drawn here is dropped.
        if (error != EEXIST) {
            return {{}, "cannot write " + path + ": " + std::strerror(error)};
        }
    }
    return keptTeacherKey(folder);
}

bool isTeacherKey(std::string_view offered, std::string_view key)
{
    // The sizes are compared first because CRYPTO_memcmp reads key.size() bytes from both sides;
    // its time does not depend on where they differ. An empty key matches nothing, not even an
    // empty offer.
    return offered.size() == key.size() && !key.empty() &&
           CRYPTO_memcmp(offered.data(), key.data(), key.size()) == 0;
}
