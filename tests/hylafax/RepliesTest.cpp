// How the client reads the server's replies and makes its data connections, against servers
// that play a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <hylafax/Client.h>

#include "TestPeers.h"

namespace {

using hylafax::Client;
using hylafax::HylafaxError;
using Kind = HylafaxError::Kind;
using namespace std::chrono_literals;

// The one-second limit has to stay below the 2 s that a ScriptedServer sleeps on an empty reply.
// With a longer one the server would close first and the client would meet a closed connection
// instead of its own time limit. Callers change Trace or Passive on the copy they get.
hylafax::ClientOptions Quick() {
  hylafax::ClientOptions options;
  options.Timeout = 1s;
  return options;
}

// The greeting opens with "220-", so it lasts until a line starting with "220 ": " 220 indented"
// begins with a space and "230 another code" has a different code. A client that stopped early
// would take a leftover line as the answer to USER, and each later reply would be matched to the
// wrong request.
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
  // The first and last lines and the inner ones without a name and value give no parameter, which
  // leaves DIALSTRING and TOUSER.
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0].Name, "DIALSTRING");
  EXPECT_EQ(parameters[0].Value, "555");
  EXPECT_EQ(parameters[1].Name, "TOUSER");
  // The line is split at its first colon only, so a value may contain one itself.
  EXPECT_EQ(parameters[1].Value, "x: y");
  client.Quit();
  // JOB 7 must come before JPARM, as it selects the job whose parameters are listed. The server
  // records a request before answering it, so a reply in hand means its request is already in the
  // list.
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
    // With no replies to play, the server's thread ends once the greeting is sent.
    hylafax_test::ScriptedServer server(c.greeting, {});
    try {
      Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
      ADD_FAILURE() << c.what << ": logged in";
    } catch (const HylafaxError& error) {
      // Either kind passes: the test requires that the client gives up, not which of the two ways
      // it notices.
      EXPECT_TRUE(error.ErrorKind() == Kind::Broken || error.ErrorKind() == Kind::Timeout)
          << c.what << ": " << error.what();
    }
  }
}

TEST(HylafaxReplies, AServerThatFallsSilentMidSessionIsATimeout) {
  // USER is answered, then the empty reply makes the server read TZONE GMT and say nothing for 2
  // s, so the client's 1 s runs out while the connection is still open.
  hylafax_test::ScriptedServer server("220 ready\r\n", {"230 in\r\n", ""});
  const auto start = std::chrono::steady_clock::now();
  try {
    Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
    ADD_FAILURE() << "logged in";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Timeout) << error.what();
    EXPECT_NE(std::string(error.what()).find("TZONE GMT"), std::string::npos) << error.what();
  }
  // Checked before the server's destructor runs, since that waits for the sleeping thread and
  // would add to the time measured.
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
      // Only the code is kept from a reply to PASS; the words "Login incorrect." are dropped along
      // with anything else the server might say there.
      EXPECT_EQ(error.ServerReply(), "530");
    }
    // Request 0 is USER. The password does go out whole to the server; it is kept only from the
    // error.
    EXPECT_EQ(server.Requests().at(1), "PASS s3cret-word\r\n");
  }
  // Here 230 follows USER directly, so no password is asked for. A PASS sent anyway would take the
  // reply meant for TZONE and show up in the recorded requests.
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
  // The space matters: the checks look for "cret", the part after it, so hiding just the first
  // word of "PASS se cret" would still fail.
  const std::string password = "se cret";
  // A reply with a code, 500 or 530, is a refused login even when it spans lines; one that starts
  // with no code is a broken connection.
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
    // The function holds a reference to trace, which is declared outside the try block and so
    // outlives the client that calls it.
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
    // An empty trace would let the loop below pass without checking anything.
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
  // DIALSTRING is given last but expected first, so the order must come from Submit; TOUSER and
  // LASTTIME keep their relative order.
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

// The last line is "217" with no space after it. A reader that insisted on "217 " would wait for
// more, and JobParameters would fail at the time limit.
TEST(HylafaxReplies, AMultiLineReplyMayEndWithTheBareCode) {
  hylafax_test::ScriptedServer server(
      "220 ready\r\n", {"230 in\r\n", "200 gmt\r\n", "200 image\r\n", "200 Current job.\r\n",
                        "217-Job state: jobid 7\r\n    DIALSTRING: 555\r\n217\r\n", "221 bye\r\n"});
  Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
  const auto parameters = client.JobParameters("7");
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters[0].Value, "555");
  client.Quit();
  EXPECT_EQ(server.Requests().back(), "QUIT\r\n") << "the reply ended at its bare code";
}

// A reply too long in lines or bytes is refused at its bound, naming the server, and the
// connection is given up.
TEST(HylafaxReplies, AReplyPastItsBoundsIsRefusedNamingTheServer) {
  // Each greeting breaks one bound only. With its first and last lines, manyLines has 10003 lines
  // but about 100 KB; manyBytes has 20 lines of 60006 bytes, 1200120 in all, but just 22 lines.
  std::string manyLines = "220-hello\r\n", manyBytes = "220-hello\r\n";
  for (int i = 0; i < 10001; ++i) manyLines += "220-line\r\n";
  for (int i = 0; i < 20; ++i) manyBytes += "220-" + std::string(60000, 'x') + "\r\n";
  const struct {
    const char* what;
    std::string greeting;
    const char* bound;
  } cases[] = {{"lines", manyLines, "more than 10000 lines"},
               {"bytes", manyBytes, "more than 1048576 bytes"}};
  for (const auto& c : cases) {
    // The closing "220 ready" makes both greetings well formed, so nothing but their size can have
    // them refused.
    hylafax_test::ScriptedServer server(c.greeting + "220 ready\r\n", {});
    try {
      Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
      ADD_FAILURE() << c.what << ": logged in";
    } catch (const HylafaxError& error) {
      const std::string message = error.what();
      EXPECT_EQ(error.ErrorKind(), Kind::Broken) << message;
      EXPECT_TRUE(message.starts_with("HylaFAX server 127.0.0.1:" + std::to_string(server.Port())))
          << message;
      EXPECT_NE(message.find(c.bound), std::string::npos) << message;
    }
  }
}

TEST(HylafaxReplies, TheTimeLimitCoversTheWholeReplyNotEachRead) {
  // A byte comes every 20 ms, so a limit restarted by each read would not run out while the server
  // keeps sending. After 1 s about 50 bytes have come, four whole "220-slowly" lines and no last
  // one.
  hylafax_test::TricklingServer server("220-slowly\r\n");
  try {
    Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
    ADD_FAILURE() << "logged in";
  } catch (const HylafaxError& error) {
    EXPECT_EQ(error.ErrorKind(), Kind::Timeout) << error.what();
    EXPECT_NE(std::string(error.what()).find("no whole reply to the greeting within 1000 ms"),
              std::string::npos)
        << error.what();
  }
}

TEST(HylafaxReplies, AJobIdMustBeShortDigitsNewToTheConnection) {
  const std::string login[] = {"230 in\r\n", "200 gmt\r\n", "200 image\r\n"};
  const struct {
    const char* what;
    std::vector<std::string> jobs;  // the JNEW replies after a first job 7
    const char* refusal;
  } cases[] = {
      {"the same id twice",
       {"200 New job created: jobid: 7 groupid: 7.\r\n"},
       "JNEW gave job id 7 a second time"},
      {"an endless id",
       {"200 New job created: jobid: " + std::string(60000, '9') + " groupid: 1.\r\n"},
       "no job id of at most 9 digits in: 200 New job created: jobid: 999"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> replies(std::begin(login), std::end(login));
    // A Submit with one parameter sends JNEW, JPARM and JSUBM, which use the first three replies.
    // "200 default" answers a request that the second Submit sends before its own JNEW; without it
    // the replies would be off by one.
    for (const char* reply : {"200 New job created: jobid: 7 groupid: 7.\r\n", "213 set\r\n",
                              "200 Job 7 submitted.\r\n", "200 default\r\n"})
      replies.push_back(reply);
    replies.insert(replies.end(), c.jobs.begin(), c.jobs.end());
    hylafax_test::ScriptedServer server("220 ready\r\n", replies);
    // Client and first Submit stand outside the try block, so a failure there is not mistaken for
    // the refusal under test.
    Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, Quick());
    hylafax::JobSubmission job;
    job.Parameters = {{"DIALSTRING", "555"}};
    EXPECT_EQ(client.Submit(job), "7");
    try {
      const std::string id = client.Submit(job);
      ADD_FAILURE() << c.what << ": job " << id;
    } catch (const HylafaxError& error) {
      EXPECT_EQ(error.ErrorKind(), Kind::Broken) << c.what;
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
  }
}

TEST(HylafaxReplies, TheServersControlCharactersAreShownEscaped) {
  // The server sends the raw bytes 1b, 07 and 7f. The expected texts are raw strings, so there
  // each byte is four visible characters, such as a backslash, x, 1 and b.
  hylafax_test::ScriptedServer server("220 ready\r\n", {"530 no\x1b[2J\x07 way\x7f\r\n"});
  std::vector<std::string> trace;
  hylafax::ClientOptions options = Quick();
  options.Trace = [&](const std::string& line) { trace.push_back(line); };
  try {
    Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, options);
    ADD_FAILURE() << "logged in";
  } catch (const HylafaxError& error) {
    EXPECT_NE(std::string(error.what()).find(R"(530 no\x1b[2J\x07 way\x7f)"), std::string::npos)
        << error.what();
    // This reply answers USER, not PASS, so its words are kept, escaped and without the line end.
    EXPECT_EQ(error.ServerReply(), R"(530 no\x1b[2J\x07 way\x7f)");
  }
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), R"(<- 530 no\x1b[2J\x07 way\x7f)");
}

// A server that knows neither EPSV nor EPRT: PASV's port bytes (high, then low) and PORT's.
TEST(HylafaxReplies, DataConnectionsFallBackToPasvAndPort) {
  // The server states no length, so the end of the file is marked only by the data connection
  // closing, and Fetch must read until then.
  const std::string file(70000, 'f');
  for (const bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "PASV" : "PORT");
    hylafax_test::PasvPortServer server(file);
    hylafax::ClientOptions options = Quick();
    options.Passive = passive;
    {
      Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, options);
      EXPECT_EQ(client.Fetch("fax1.tif"), file);
      client.Quit();
    }
    const auto requests = server.Requests();
    const auto has = [&](const std::string& start) {
      return std::any_of(requests.begin(), requests.end(),
                         [&](const std::string& r) { return r.starts_with(start); });
    };
    // Passive mode tries EPSV, is refused with 500 and goes on to PASV; active mode must use
    // neither. Both PASV and PORT split the port in two bytes: 40000 is 156,64, as 156 * 256 + 64
    // = 40000.
    EXPECT_EQ(has("EPSV"), passive);
    EXPECT_EQ(has("PASV"), passive);
    EXPECT_EQ(has("PORT 127,0,0,1,"), !passive);
  }
}

TEST(HylafaxReplies, AnActiveDataConnectionFromAnotherAddressIsRefused) {
  hylafax_test::PasvPortServer server("not to be read", "127.0.0.2");
  hylafax::ClientOptions options = Quick();
  // Only in active mode does the client listen and have to judge who connects.
  options.Passive = false;
  Client client({"127.0.0.1", server.Port()}, {"ann", std::nullopt}, options);
  try {
    const std::string bytes = client.Fetch("fax1.tif");
    ADD_FAILURE() << "read " << bytes;
  } catch (const HylafaxError& error) {
    EXPECT_NE(std::string(error.what()).find("a data connection came from 127.0.0.2"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
