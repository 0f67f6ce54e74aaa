#include "process/AllowedServers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "util/BoundedText.h"
#include "util/SpoolDirectories.h"

using namespace quorbel;

namespace fs = std::filesystem;

namespace {

constexpr char kServers[] =
    "# the night shift's\r\n"
    "\n"
    "https://pager1.example:8443/cgi/\n"
    "\thttp://PAGER2.example\r\n"
    "http://127.0.0.1:8080/a/b\n"
    "https://[2001:DB8::1]/\n";

}  // namespace

TEST(AllowedServers, PermitWhatTheTransportWouldReachThere) {
    const AllowedServers servers(kServers);
    ASSERT_EQ(servers.Problem(), "");
    for (const char* url : {
             "https://pager1.example:8443/cgi",
             "https://pager1.example:8443/cgi/",
             "HTTPS://Pager1.Example:8443/cgi/x?y=/../..#z",
             "https://pager1.example:08443/cgi/x",
             "https:\\\\pager1.example:8443\\cgi\\x",
             "https://pager1.example:8443/x/../cgi/x",
             "https://evil.example@pager1.example:8443/cgi",  // the user is no host
             "http://pager2.example",
             "http://pager2.example:80/any/thing",
             "pager2.example/x",  // http is guessed
             "http:/pager2.example/",
             "http://%70ager2.example/",
             "http://127.0.0.1:8080/a/b",
             "http://0x7f.1:8080/a/b/c",  // the same number
             "http://0177.0.0.01:8080/a/b",
             "http://2130706433:8080/a/b",
             "https://[2001:db8:0:0::1]:443/",
         }) {
        EXPECT_EQ(servers.Refusal(url), "") << url;
    }
}

TEST(AllowedServers, RefuseAllElse) {
    const AllowedServers servers(kServers);
    for (const char* url : {
             "",
             "https://pager1.example:8443",
             "https://pager1.example:8443/cgix",
             "https://pager1.example:8443/CGI",
             "https://pager1.example:8443//cgi",
             "https://pager1.example:8443/cgi/../x",
             "https://pager1.example:8443/cgi/..\\x",
             "https://pager1.example:8443/cgi/%2e%2E/x",
             "https://pager1.example:8443/cgi/x%2Fy",
             "https://pager1.example:8443/cgi%5cx",
             "https://pager1.example:8443?/cgi",
             "http://pager1.example:8443/cgi",
             "https://pager1.example/cgi",
             "https://pager1.example:8444/cgi",
             "https://pager1.example.:8443/cgi",  // the resolver may know another one
             "https://pager1.example:8443@evil.example/cgi",
             "https://pager1.example:8443\\@evil.example/cgi",
             "https://evil.example\\@pager1.example:8443/cgi",
             "https://evil.example#@pager1.example:8443/cgi",
             "https://evil.example?@pager1.example:8443/cgi",
             "https://x@evil.example@pager1.example.net:8443/cgi",
             "http://pager2.example.net/",
             "http://xpager2.example/",
             "http://pager2.example\t/",
             " http://pager2.example/",
             "http://pager2.example /",
             "https://pager2.example/",
             "ftp://pager2.example/",
             "file:///pager2.example/",
             "http://127.0.0.2:8080/a/b",
             "http://127.0.0.1:8080/a/bc",
             "https://[2001:db8::2]/",
             "https://[2001:db8::1%25eth0]/",
             "https://2001:db8::1/",
             "night",
         }) {
        EXPECT_FALSE(servers.Permits(url)) << url;
    }
}

TEST(AllowedServers, TellSchemeHostAndPortButNoSecret) {
    EXPECT_EQ(AllowedServers(kServers).Refusal("HTTP://adm:secret@AZ.Evil.example/path?key"),
              "http://az.evil.example:80");
    const std::string endless(300, 'x');
    EXPECT_EQ(AllowedServers(kServers).Refusal("http://" + endless),
              "http://" + endless.substr(0, 255) + ":80");
}

TEST(AllowedServers, PermitNothingWhenALineIsNoAddress) {
    const std::string bad[] = {"pager1.example",
                               "//pager1.example",
                               "ftp://pager1.example",
                               "http://",
                               "http://a b/",
                               "http://pager1.example # no",
                               "http://user@pager1.example",
                               "http://pager1.example/?q",
                               "http://x/%2e%2e/",
                               "https://*.example",
                               "http://pager1:99999/",
                               std::string("http://a/\0b", 11),
                               "\xEF\xBB\xBFhttp://a"};
    for (const std::string& line : bad) {
        const AllowedServers servers("http://good.example\n\n" + line + "\nhttp://other.example");
        EXPECT_EQ(servers.Problem(), "line 3 is no address of a paging server") << line;
        EXPECT_EQ(servers.Refusal("http://good.example/"), servers.Problem());
    }
    EXPECT_FALSE(AllowedServers("# none\n").Permits("http://good.example/"))
        << "an empty list permits nothing";
}

TEST(AllowedServers, PermitEverythingOnlyWithoutAFile) {
    const TempDir dir;
    const std::string path = dir / "servers";
    EXPECT_TRUE(AllowedServers::FromFile(path).Permits("http://any.example/"));
    fs::create_symlink(dir / "nowhere", path);
    EXPECT_EQ(AllowedServers::FromFile(path).Problem(), path + ": cannot be read: No such file or directory");
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(AllowedServers::FromFile(path).Problem(), path + ": cannot be read: Is a directory");
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(AllowedServers::FromFile(path).Permits("http://any.example/"));
    EXPECT_FALSE(AllowedServers::FromFile(dir.Write("file", "") + "/servers").Permits("http://any.example/"));
}

TEST(AllowedServers, OfTheSiteFollowItsFile) {
    const TempDir dir;
    CopyText(g_strConfigDir, dir.Path());
    EXPECT_TRUE(SiteServers().Permits("http://b.example/"));
    dir.Write("servers", "http://a.example");
    EXPECT_FALSE(SiteServers().Permits("http://b.example/"));
    dir.Write("servers.new", "http://b.example");
    fs::rename(dir / "servers.new", dir / "servers");
    EXPECT_TRUE(SiteServers().Permits("http://b.example/"));
    EXPECT_FALSE(SiteServers().Permits("http://a.example/"));
    fs::remove(dir / "servers");
    EXPECT_TRUE(SiteServers().Permits("http://a.example/"));
    fs::create_symlink("nowhere", dir / "servers");
    EXPECT_FALSE(SiteServers().Permits("http://a.example/"))
        << "a link that leads nowhere is no missing file";
    fs::remove(dir / "servers");
    EXPECT_TRUE(SiteServers().Permits("http://a.example/"));
}
