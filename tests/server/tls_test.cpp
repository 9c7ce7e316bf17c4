// SPDX-License-Identifier: GPL-3.0-or-later
// The real server process over HTTPS: its TLS configuration, and the
// certificate it is given.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/score_files.h"
#include "server/server_process.h"

namespace {

namespace fs = std::filesystem;

// One request over TLS to a server that must show `certificate` for
// 127.0.0.1, and its answer read to the end; status 0 when no answer came.
HttpAnswer askOverTls(int port, const std::string& certificate, const std::string& request)
{
    // A new context trusts no authority, not even the system's, until the given certificate is
    // loaded below.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // Without this a client goes on with the handshake even when the certificate does not verify.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // Stays null when the connection or the certificate file fails; SSL_free takes null, so every
    // path can share the cleanup below.
    SSL* tls = nullptr;
    const int socket = connectTo(port);
    std::string raw;
    // The certificate signs itself, so it is loaded as its own authority.
    if (SSL_CTX_load_verify_locations(context, certificate.c_str(), nullptr) == 1 && socket >= 0) {
        // A server that falls silent ends the read after 60 seconds instead of hanging the test.
        const timeval limit{60, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        tls = SSL_new(context);
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls), "127.0.0.1");
        SSL_set_fd(tls, socket);
        if (SSL_connect(tls) == 1 && SSL_write(tls, request.data(), static_cast<int>(request.size())) > 0) {
            char bytes[4096];
            // Reads until the server closes, so the request must ask for "Connection: close".
            for (int read = SSL_read(tls, bytes, sizeof bytes); read > 0;
                 read = SSL_read(tls, bytes, sizeof bytes)) {
                raw.append(bytes, static_cast<std::size_t>(read));
            }
        }
    }
    SSL_free(tls);
    SSL_CTX_free(context);
    if (socket >= 0) {
        ::close(socket);
    }
    // After any failure above `raw` is still empty or cut short, and an empty one gives status 0.
    return answerOf(raw);
}

// Certificates, keys and findings lie in scratch_ beside the server's folder, so that a comparison
// of the folder's contents shows only what the server wrote.
class TlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = (fs::current_path() / "tls_folders" / test->name()).string();
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        folder_ = scratch_ + "/class";
    }

    // A certificate for 127.0.0.1 of a key made by `openssl req -newkey KIND`,
    // and the key; both PEM files of the names given.
    std::pair<std::string, std::string> madeCertificate(const std::string& kind,
                                                        const std::string& name = "certificate") const
    {
        // The name keeps a second pair apart from the first, as the test of renewal needs.
        const std::string certificate = scratch_ + "/" + name + ".pem";
        const std::string key = scratch_ + "/" + name + "-key.pem";
        // The kind is left unquoted so that it can carry further options as words of their own;
        // the paths stand in single quotes and so must not contain one. With -nodes the key has no
        // passphrase to ask for, and the added name is the address that askOverTls checks.
        const std::string made = "openssl req -x509 -newkey " + kind +
                                 " -nodes -days 2 -subj /CN=127.0.0.1 " +
                                 "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" +
                                 certificate + "' 2>/dev/null";
        // An ASSERT would not compile here, since it returns without a value.
        EXPECT_EQ(std::system(made.c_str()), 0) << made;
        return {certificate, key};
    }

    std::string upload(const std::string& body) const { return requestOf("POST", "/scores", body); }

    std::string scratch_;
    std::string folder_;
};

// With a certificate and its key the server speaks HTTPS only: an upload over
// TLS lands, the same in plain HTTP gets no answer and writes nothing.
TEST_F(TlsTest, ServesHttpsWithACertificateAndRefusesPlainHttp)
{
    const auto [certificate, key] = madeCertificate("ec -pkeyopt ec_paramgen_curve:prime256v1");
    ServerProcess server(folder_, {"--tls-cert", certificate, "--tls-key", key});
    EXPECT_NE(server.printed().find("students: https://127.0.0.1:"), std::string::npos) << server.printed();
    // Taken after the start, so that whatever the server itself puts in the folder is not blamed
    // on the plain request.
    const std::map<std::string, std::string> before = folderContents(folder_);
    const std::string plainFile = scoreFileOf("PLAIN");
    // Status 0 means closed without an answer: not even an error page may go out in plain HTTP.
    EXPECT_EQ(askServer(server.port(), upload(plainFile)).status, 0);
    EXPECT_EQ(folderContents(folder_), before);
    const std::string file = scoreFileOf("BARDOX.0");
    const HttpAnswer answer = askOverTls(server.port(), certificate, upload(file));
    EXPECT_EQ(answer.status, 201) << answer.head << answer.body;
    EXPECT_EQ(answer.body, R"({"name":"ABARDOX.QV7"})");
    EXPECT_EQ(readFile(folder_ + "/ABARDOX.QV7"), file);
    // 0 shows that the server ended by itself; ended by the signal it would give 128 + 15 = 143.
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The certificate a TLS server on the port shows, as DER; empty when none.
std::string certificateShown(int port)
{
    // Nothing is verified here, which is the client's default: the test wants to see whatever
    // certificate is shown, the old one or the new.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* tls = SSL_new(context);
    const int socket = connectTo(port);
    std::string der;
    SSL_set_fd(tls, socket);
    if (socket >= 0 && SSL_connect(tls) == 1) {
        // This call gives a reference of its own, to be freed apart from the connection.
        if (X509* shown = SSL_get1_peer_certificate(tls)) {
            // Given a null pointer, i2d_X509 allocates the buffer itself, which then has to go
            // back through OPENSSL_free.
            unsigned char* bytes = nullptr;
            const int length = i2d_X509(shown, &bytes);
            der.assign(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0);
            OPENSSL_free(bytes);
            X509_free(shown);
        }
        SSL_shutdown(tls);
    }
    SSL_free(tls);
    SSL_CTX_free(context);
    if (socket >= 0) {
        ::close(socket);
    }
    return der;
}

// The certificate in a PEM file, in the same DER form as certificateShown gives, so the two can be
// compared as bytes; empty when the file cannot be opened or read as one.
std::string derOf(const std::string& pemFile)
{
    std::string der;
    if (std::FILE* file = std::fopen(pemFile.c_str(), "r")) {
        if (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
            unsigned char* bytes = nullptr;
            const int length = i2d_X509(certificate, &bytes);
            der.assign(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0);
            OPENSSL_free(bytes);
            X509_free(certificate);
        }
        std::fclose(file);
    }
    return der;
}

// A renewed certificate in the same files is taken on SIGHUP, by the same
// process, for the connections after; files that cannot be used leave the
// one before serving.
TEST_F(TlsTest, TakesARenewedCertificateOnSighup)
{
    const auto [certificate, key] = madeCertificate("ec -pkeyopt ec_paramgen_curve:prime256v1");
    const std::string first = derOf(certificate);
    ServerProcess server(folder_, {"--tls-cert", certificate, "--tls-key", key});
    EXPECT_EQ(certificateShown(server.port()), first);
    const auto [renewed, renewedKey] = madeCertificate("ec -pkeyopt ec_paramgen_curve:prime256v1", "renewed");
    // Both files are replaced before the signal, because a certificate and a key that do not
    // belong together cannot be used.
    fs::copy_file(renewed, certificate, fs::copy_options::overwrite_existing);
    fs::copy_file(renewedKey, key, fs::copy_options::overwrite_existing);
    // The signal returns before the server has acted, so the log is polled, at most 600 times 100
    // ms, which is a minute. The log grows from the start of the server, so each call needs words
    // that no earlier step has logged.
    const auto reloaded = [&](const std::string& said) {
        ::kill(server.pid(), SIGHUP);
        for (int wait = 0; wait < 600 && server.logged().find(said) == std::string::npos; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return server.logged();
    };
    EXPECT_NE(reloaded("read the certificate").find("read the certificate"), std::string::npos);
    EXPECT_EQ(certificateShown(server.port()), derOf(renewed));
    // Were the two certificates the same, the check before would prove nothing.
    EXPECT_NE(derOf(renewed), first);

    // Spoils the key alone; the certificate beside it is still good, but the pair is not.
    writeFile(key, "not a key");
    EXPECT_NE(reloaded("serves on").find("the certificate read before serves on"), std::string::npos);
    EXPECT_EQ(certificateShown(server.port()), derOf(renewed));
    EXPECT_EQ(server.stop(SIGTERM), 0) << "the same process all along";
}

// The suites a current browser needs and no more: TLS 1.2 with ECDHE and
// AEAD only, TLS 1.3, in the server's order; as testssl.sh finds them.
TEST_F(TlsTest, OffersForwardSecretAeadSuitesOnlyInItsOwnOrder)
{
    // An RSA key would also allow the old suites without forward secrecy, so their absence is the
    // server's doing and not the key's.
    const auto [certificate, key] = madeCertificate("rsa:2048");
    ServerProcess server(folder_, {"--tls-cert", certificate, "--tls-key", key});
    const std::string findings = scratch_ + "/testssl.json";
    // Asks for the protocols, the server's order and the suites of each protocol. The findings go
    // to the JSON file, the printed text to a file shown when the run fails.
    const std::string command = "testssl --quiet --color 0 --warnings off -p -P -E --jsonfile '" + findings +
                                "' https://127.0.0.1:" + std::to_string(server.port()) + "/ >'" + scratch_ +
                                "/testssl.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << readFile(scratch_ + "/testssl.txt");
    std::map<std::string, std::string> found;
    const std::string json = readFile(findings);
    // No closing brace may come between the two, so an id is paired with the finding of its own
    // entry. The raw string needs the delimiter because the pattern itself contains a parenthesis
    // followed by a quote.
    const std::regex item(R"re("id"\s*:\s*"([^"]+)"[^}]*"finding"\s*:\s*"([^"]*)")re");
    for (auto at = std::sregex_iterator(json.begin(), json.end(), item); at != std::sregex_iterator(); ++at) {
        found[(*at)[1]] = (*at)[2];
    }
    // An id that testssl did not report reads as empty and fails, so silence does not pass for
    // "not offered".
    for (const char* old : {"SSLv2", "SSLv3", "TLS1", "TLS1_1"}) {
        EXPECT_EQ(found[old], "not offered") << old;
    }
    EXPECT_EQ(found["TLS1_2"], "offered");
    // More words may follow "offered" here, so only the beginning is compared.
    EXPECT_TRUE(found["TLS1_3"].starts_with("offered")) << found["TLS1_3"];
    EXPECT_EQ(found["cipher_order"], "server");
    int suites = 0;
    for (const auto& [id, finding] : found) {
        // Only TLS 1.2 is gone through, since TLS 1.3 has no suites but AEAD ones.
        if (id.starts_with("cipher-tls1_2_")) {
            ++suites;
            EXPECT_NE(finding.find(" ECDHE-"), std::string::npos) << "no forward secrecy: " << finding;
            EXPECT_TRUE(finding.find("GCM") != std::string::npos ||
                        finding.find("CHACHA20") != std::string::npos)
                << "not AEAD: " << finding;
        }
    }
    // With no suite found, the loop would have passed without checking anything.
    EXPECT_GT(suites, 0) << json;
}

}  // namespace
