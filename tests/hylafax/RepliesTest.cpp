// How the client reads the server's replies, against a server that plays a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <hylafax/Client.h>

#include "TestPeers.h"

namespace {

using hylafax::Client;
using hylafax::HylafaxError;
using Kind = HylafaxError::Kind;
using namespace std::chrono_literals;

hylafax::ClientOptions Quick() {
  hylafax::ClientOptions options;
  options.Timeout = 1s;
  return options;
}

TEST(HylafaxReplies, MultiLineRepliesAreReadWholeUpToTheirOwnLastLine) {
  // Inner lines may start with a code, even their own one, as long as no space follows it.
  hylafax_test::ScriptedServer server(
      "220-Welcome\r\n220-to the server\r\n 220 indented\r\n230 another code\r\n"
      "220 ready\r\n",
      {"230 in\r\n", "200 gmt\r\n", "200 image\r\n", "200 Current job: jobid: 7.\r\n",
       "217-Job state: jobid 7\r\n    DIALSTRING: 555\r\n217-inner\r\n 217 indented\r\n"
       "    TOUSER: x: y\r\n217 End of job 7 state.\r\n",
       "221 bye\r\n"});
  Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
  const auto parameters = client.JobParameters("7");
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0].Name, "DIALSTRING");
  EXPECT_EQ(parameters[0].Value, "555");
  EXPECT_EQ(parameters[1].Name, "TOUSER");
  EXPECT_EQ(parameters[1].Value, "x: y");
  client.Quit();
  const std::vector<std::string> expected = {"USER ann\r\n", "TZONE GMT\r\n", "TYPE I\r\n",
                                             "JOB 7\r\n",    "JPARM\r\n",     "QUIT\r\n"};
  EXPECT_EQ(server.Requests(), expected);
}

TEST(HylafaxReplies, AReplyOutOfProtocolOrEndlessIsABrokenConnection) {
  struct Case {
    const char* what;
    std::string greeting;
  };
  const std::vector<Case> cases = {
      {"no code", "hello there\r\n"},
      {"an endless line", std::string(200000, 'x')},
      {"the connection closed in a multi-line reply", "220-one\r\n"},
  };
  for (const auto& c : cases) {
    hylafax_test::ScriptedServer server(c.greeting, {});
    try {
      Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
      ADD_FAILURE() << c.what << ": logged in";
    } catch (const HylafaxError& error) {
      EXPECT_TRUE(error.ErrorKind() == Kind::Broken || error.ErrorKind() == Kind::Timeout)
          << c.what << ": " << error.what();
    }
  }
}

TEST(HylafaxReplies, AServerThatFallsSilentMidSessionIsATimeout) {
  hylafax_test::ScriptedServer server("220 ready\r\n", {"230 in\r\n", ""});
  const auto start = std::chrono::steady_clock::now();
  try {
    Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
    ADD_FAILURE() << "logged in";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Timeout) << error.what();
    EXPECT_NE(std::string(error.what()).find("TZONE GMT"), std::string::npos) << error.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(HylafaxReplies, APasswordIsSentOnlyWhenAskedAndARefusalNamesTheUserNotThePassword) {
  {
    hylafax_test::ScriptedServer server("220 ready\r\n",
                                        {"331 Password required\r\n", "530 Login incorrect.\r\n"});
    try {
      Client client({"127.0.0.1", server.Port()}, {"ann", "s3cret-word"}, Quick());
      ADD_FAILURE() << "logged in";
    } catch (const HylafaxError& error) {
      EXPECT_EQ(error.ErrorKind(), Kind::LoginRefused);
      EXPECT_NE(std::string(error.what()).find("ann"), std::string::npos);
      EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
      EXPECT_EQ(error.ServerReply(), "530");
    }
    EXPECT_EQ(server.Requests().at(1), "PASS s3cret-word\r\n");
  }
  hylafax_test::ScriptedServer server("220 ready\r\n",
                                      {"230 in\r\n", "200 gmt\r\n", "200 image\r\n", "221\r\n"});
  Client client({"127.0.0.1", server.Port()}, {"ann", "never-asked"}, Quick());
  client.Quit();
  for (const auto& request : server.Requests())
    EXPECT_EQ(request.find("never-asked"), std::string::npos) << request;
}

// hfaxd echoes a PASS it cannot parse; a server may answer anything. No reply to PASS is quoted,
// in a message, the server's words or the trace.
TEST(HylafaxReplies, AReplyToThePasswordIsNeverQuoted) {
  const std::string password = "se cret";
  const struct {
    const char* what;
    std::string reply;
    Kind kind;
  } cases[] = {
      {"an echo", "500 'PASS " + password + "': Syntax error.\r\n", Kind::LoginRefused},
      {"a multi-line echo", "530-PASS " + password + "\r\n530 no.\r\n", Kind::LoginRefused},
      {"out of protocol", "PASS " + password + "?\r\n", Kind::Broken},
  };
  for (const auto& c : cases) {
    hylafax_test::ScriptedServer server("220 ready\r\n", {"331 Password required\r\n", c.reply});
    std::vector<std::string> trace;
    hylafax::ClientOptions options = Quick();
    options.Trace = [&trace](const std::string& line) { trace.push_back(line); };
    try {
      Client client({"127.0.0.1", server.Port()}, {"ann", password}, options);
      ADD_FAILURE() << c.what << ": logged in";
    } catch (const HylafaxError& error) {
      EXPECT_EQ(error.ErrorKind(), c.kind) << c.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find("password of ann"), std::string::npos)
          << c.what << ": " << error.what();
      for (const std::string& shown : {std::string(error.what()), error.ServerReply()})
        EXPECT_EQ(shown.find("cret"), std::string::npos) << c.what << ": " << shown;
    }
    ASSERT_FALSE(trace.empty()) << c.what;
    for (const std::string& line : trace)
      EXPECT_EQ(line.find("cret"), std::string::npos) << c.what << ": " << line;
  }
}

TEST(HylafaxReplies, TheDialStringGoesFirstSoAJobTheServerForgetsIsAlwaysRefused) {
  hylafax_test::ScriptedServer server(
      "220 ready\r\n", {"230 in\r\n", "200 gmt\r\n", "200 image\r\n",
                        "200 New job created: jobid: 5 groupid: 5.\r\n", "213 set\r\n",
                        "213 set\r\n", "213 set\r\n", "200 Job 5 submitted.\r\n", "221 bye\r\n"});
  Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
  hylafax::JobSubmission job;
  job.Parameters = {{"TOUSER", "Bob"}, {"LASTTIME", "000259"}, {"DIALSTRING", "555"}};
  EXPECT_EQ(client.Submit(job), "5");
  client.Quit();
  const std::vector<std::string> expected = {"USER ann\r\n",
                                             "TZONE GMT\r\n",
                                             "TYPE I\r\n",
                                             "JNEW\r\n",
                                             "JPARM DIALSTRING \"555\"\r\n",
                                             "JPARM TOUSER \"Bob\"\r\n",
                                             "JPARM LASTTIME \"000259\"\r\n",
                                             "JSUBM\r\n",
                                             "QUIT\r\n"};
  EXPECT_EQ(server.Requests(), expected);
}

}  // namespace
