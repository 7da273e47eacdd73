// faxbridge status, cancel and received against the private HylaFAX server, through the built
// program; what they did is read back from the server's own files and faxstat.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <hylafax/Client.h>

#include "HylafaxServer.h"

namespace {

// The program's output with Windows' line ends made plain.
testing_support::ProgramRun Plain(testing_support::ProgramRun run) {
  for (std::string* text : {&run.out, &run.err}) std::erase(*text, '\r');
  return run;
}

using namespace std::chrono_literals;
using testing_support::HylafaxServer;
using testing_support::ProgramRun;

class ServerCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = testing_support::FindHylafaxServer(false);
    if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *found;
    folder_ = std::filesystem::temp_directory_path() /
              ("hylafax-command-test-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  ProgramRun Faxbridge(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--hylafax", server_.Address.ToString(), "--user", "tester"});
    return Plain(testing_support::RunProgram(FAXBRIDGE_EXE, args, folder_));
  }

  std::string SubmitOne(const std::string& number, const std::string& recipient) {
    hylafax::Client client(server_.Address, {"tester", std::nullopt});
    hylafax::JobSubmission job;
    job.Parameters = {{"LASTTIME", "000259"}, {"DIALSTRING", number}, {"TOUSER", recipient}};
    job.Documents = {client.Upload(
        {"page", hylafax::DocumentFormat::PostScript, "%!PS\n72 700 moveto showpage\n"})};
    return client.Submit(job);
  }

  HylafaxServer server_;
  std::filesystem::path folder_;
};

TEST_F(ServerCommand, StatusListsTheJobsAndOneJobsParameters) {
  const std::string id = SubmitOne("555-31-41", "Status Reader");
  auto run = Faxbridge({"status"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto line = run.out.find("\n" + id + " ");
  ASSERT_TRUE(run.out.rfind(id + " ", 0) == 0 || line != std::string::npos) << run.out;
  EXPECT_NE(run.out.find("555-31-41"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Status Reader"), std::string::npos) << run.out;

  run = Faxbridge({"status", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"id\":\"" + id + "\",\"state\":"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"recipient\":\"Status Reader\""), std::string::npos) << run.out;

  run = Faxbridge({"status", "--job", id});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("DIALSTRING: 555-31-41\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("TOUSER: Status Reader\n"), std::string::npos) << run.out;
}

TEST_F(ServerCommand, CancelRemovesAJobAndRefusesAnUnknownOneWithTheServersWords) {
  const std::string id = SubmitOne("555", "Cancelled");
  auto run = Faxbridge({"cancel", id});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "job " + id + ": cancelled\n");
  for (int i = 0; i < 100 && server_.InQueue("sendq", id); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(server_.InQueue("sendq", id));
  if (const auto listing = server_.Faxstat("-s", folder_ / "faxstat")) {
    EXPECT_EQ(listing->find("\n" + id + " "), std::string::npos) << *listing;
  }

  run = Faxbridge({"cancel", "999999"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("job 999999"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
}

TEST_F(ServerCommand, ReceivedListsTheFaxAndFetchesItByteForByte) {
  const auto tiff = server_.Spool / "recvq" / "fax00000001.tif";
  if (!std::filesystem::exists(tiff)) GTEST_SKIP() << "no received fax (ghostscript missing)";
  auto run = Faxbridge({"received"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("fax00000001.tif"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("pages 2"), std::string::npos) << run.out;
  // The date and the time it arrived, in local time.
  const std::time_t arrived = std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(std::filesystem::last_write_time(tiff)));
  char shown[32];
  std::strftime(shown, sizeof shown, " %Y-%m-%d %H:%M ", std::localtime(&arrived));
  EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in " << run.out;
  const auto to = folder_ / "fetched.tif";
  run = Faxbridge({"received", "--fetch", "fax00000001.tif", "--to", to.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::ReadFileBytes(to), testing_support::ReadFileBytes(tiff));

  // The pages as pictures: one PNG a page, of the page's proportions, with black on white.
  const auto png = folder_ / "fax.png";
  run = Faxbridge(
      {"received", "--fetch", "fax00000001.tif", "--to", to.string(), "--png", png.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* page : {"fax-1.png", "fax-2.png"}) {
    const std::string bytes = testing_support::ReadFileBytes(folder_ / page);
    ASSERT_GT(bytes.size(), 24u) << page;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << page;
    const auto big = [&](size_t at) {
      return (static_cast<unsigned char>(bytes[at]) << 24) |
             (static_cast<unsigned char>(bytes[at + 1]) << 16) |
             (static_cast<unsigned char>(bytes[at + 2]) << 8) |
             static_cast<unsigned char>(bytes[at + 3]);
    };
    const unsigned width = big(16), height = big(20);
    EXPECT_GT(width, 1000u) << page;
    // A letter or A4 page, however many lines an inch the fax has.
    EXPECT_NEAR(static_cast<double>(height) / width, 1.3, 0.15)
        << page << " " << width << "x" << height;
    EXPECT_NE(run.out.find(page), std::string::npos) << run.out;
  }
  run = Faxbridge({"received", "--png", png.string()});
  EXPECT_EQ(run.status, 2) << run.err;
}

TEST_F(ServerCommand, AServerThatIsDownOrAWrongCallGiveTheirExitStatus) {
  server_.Address.Port = 1;
  auto run = Faxbridge({"status"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("127.0.0.1:1"), std::string::npos) << run.err;
  run = Plain(testing_support::RunProgram(FAXBRIDGE_EXE, {"status"}, folder_));
  EXPECT_EQ(run.status, 2) << run.err;
  run = Faxbridge({"received", "--fetch", "fax00000001.tif"});
  EXPECT_EQ(run.status, 2) << run.err;
}

TEST(ServerReceiveCommand, AnswerWithoutAModemIsRefusedWithTheServersWords) {
  const auto server = testing_support::FindHylafaxServer(true);
  if (!server) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  const auto folder = server->Spool.parent_path() / "receive-command";
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  };
  const std::string password = write("password.txt", server->Password + "\n");
  const std::string admin = write("admin.txt", server->AdminPassword);
  const std::vector<std::string> common = {"receive", "--hylafax",  server->Address.ToString(),
                                           "--user",  server->User, "--password-file",
                                           password,  "--modem",    "ttyS0"};
  auto args = common;
  args.insert(args.end(), {"--admin-password-file", admin});
  auto run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("Answer request failed"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(server->AdminPassword), std::string::npos);
  // Without an administrator password: a usage error, nothing asked of the server.
  run = testing_support::RunProgram(FAXBRIDGE_EXE, common, folder);
  EXPECT_EQ(run.status, 2) << run.err;
  // A wrong one: the server refuses.
  args = common;
  args.insert(args.end(), {"--admin-password-file", write("wrong.txt", "wrong")});
  run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("administrative"), std::string::npos) << run.err;
}

}  // namespace
