/*
 * Checks how the launcher binds to the native service. chooseNativeServiceBinding reads variables
 * through a lookup function and picks an external service, a message file, a test server or the
 * managed URL, in that order. nativeSidecarArguments builds the sidecar's command line from a
 * binding. nativeServiceEnvironments derives the editor's and the sidecar's environments from one
 * inherited list. Test settings count only when LUMENSTACK_LAUNCH_TEST_MODE is exactly 1.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "launch/service_binding.h"

namespace lumenstack {
namespace {

// Passed in as the managed URL; it is the expected server URL whenever no test setting takes
// effect.
constexpr std::string_view managed = "https://managed.example";

// A missing name reads as an empty string, so an unset variable and one set to "" look the same,
// as the empty-tcp case relies on.
nativeServiceBinding bindingFor(const std::map<std::string, std::string, std::less<>>& variables) {
  return chooseNativeServiceBinding(
      [&](std::string_view name) {
        const auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
      },
      managed);
}

TEST(ChooseNativeServiceBinding, FormsInOrderOfPrecedence) {
  // With the test mode on, a socket or a non-empty tcp value makes the binding external and clears
  // every other field. Next comes a message file, kept untrimmed, with no server URL or token.
  // Then a server URL with its token file, and finally the managed URL. Values such as "true",
  // "01" or "1 " leave production in force and every test setting ignored.
  const struct {
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    std::string serverURL, messageFile, tokenFile;
    bool external;
  } cases[] = {
      {"production", {}, std::string(managed), "", "", false},
      {"production ignores test settings",
       {{"LUMENSTACK_NATIVE_SERVER_URL", "http://t"}, {"LUMENSTACK_NATIVE_HOST_SERVICE_TCP", "tcp://x"},
        {"LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE", "tok"}},
       std::string(managed), "", "", false},
      {"test mode value true is production", {{"LUMENSTACK_LAUNCH_TEST_MODE", "true"}}, std::string(managed), "", "",
       false},
      {"test mode value 01 is production",
       {{"LUMENSTACK_LAUNCH_TEST_MODE", "01"}, {"LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET", "s"}},
       std::string(managed), "", "", false},
      {"test mode value with a blank is production", {{"LUMENSTACK_LAUNCH_TEST_MODE", "1 "}}, std::string(managed),
       "", "", false},
      {"external by socket, whatever else",
       {{"LUMENSTACK_LAUNCH_TEST_MODE", "1"}, {"LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET", "s"},
        {"LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE", "m"}, {"LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE", "tok"}},
       "", "", "", true},
      {"external by tcp",
       {{"LUMENSTACK_LAUNCH_TEST_MODE", "1"}, {"LUMENSTACK_NATIVE_HOST_SERVICE_TCP", "tcp://127.0.0.1:9"}}, "", "",
       "", true},
      {"empty tcp is not external",
       {{"LUMENSTACK_LAUNCH_TEST_MODE", "1"}, {"LUMENSTACK_NATIVE_HOST_SERVICE_TCP", ""}}, std::string(managed), "",
       "", false},
      {"message file wins over server",
       {{"LUMENSTACK_LAUNCH_TEST_MODE", "1"}, {"LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE", " m.json "},
        {"LUMENSTACK_NATIVE_SERVER_URL", "http://t"}, {"LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE", "tok"}},
       "", " m.json ", "", false},
      {"test server with token, URL unchanged",
       {{"LUMENSTACK_LAUNCH_TEST_MODE", "1"}, {"LUMENSTACK_NATIVE_SERVER_URL", "http://127.0.0.1:8/"},
        {"LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE", "C:\\tok en"}},
       "http://127.0.0.1:8/", "", "C:\\tok en", false},
      {"test server defaults to the managed URL", {{"LUMENSTACK_LAUNCH_TEST_MODE", "1"}}, std::string(managed), "",
       "", false},
  };
  for (const auto& c : cases) {
    const nativeServiceBinding got = bindingFor(c.variables);
    EXPECT_EQ(got.serverURL, c.serverURL) << c.name;
    EXPECT_EQ(got.messageFile, c.messageFile) << c.name;
    EXPECT_EQ(got.tokenFile, c.tokenFile) << c.name;
    EXPECT_EQ(got.external, c.external) << c.name;
    // Every form carries a cleanup callable, production included, and calling it here shows it
    // runs without harm for each.
    ASSERT_TRUE(got.cleanup) << c.name;
    got.cleanup();
  }
}

TEST(NativeSidecarArguments, TwelveArgumentsEndingWithTheService) {
  installLayout layout;
  layout.sidecar = "C:\\Program Files\\Lumenstack\\bin\\lumenstack-kicad-native-service.py";
  // The first ten arguments are fixed and in order: -B, the sidecar script, a loopback host with
  // port 0, the port file and the parent's process id. The binding chooses the final option and
  // its value.
  const std::vector<std::string> head = {
      "-B", layout.sidecar, "--tcp-host", "127.0.0.1", "--tcp-port", "0", "--tcp-port-file", "C:\\state dir\\service-n.port",
      "--parent-pid", "4242"};

  nativeServiceBinding server;
  server.serverURL = "https://svc/";
  nativeServiceBinding messages;
  messages.messageFile = "C:\\m.json";
  // A message file takes precedence over a server URL set in the same binding, so "ignored" must
  // not appear in the arguments.
  messages.serverURL = "ignored";
  const struct {
    const char* name;
    nativeServiceBinding binding;
    std::string option, value;
  } cases[] = {
      {"server", server, "--server-url", "https://svc/"},
      {"message file", messages, "--message-file", "C:\\m.json"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> want = head;
    want.push_back(c.option);
    want.push_back(c.value);
    EXPECT_EQ(nativeSidecarArguments("C:\\state dir\\service-n.port", 4242, layout, c.binding), want) << c.name;
  }
}

TEST(NativeServiceEnvironments, EditorGetsTheNonceAndOnlyTheSidecarGetsTheTokenFile) {
  const EnvironmentList list = {"A=1", "lumenstack_native_host_service_nonce=old", "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE=inh"};
  // The nonce enters both lists, replacing the lower-case inherited entry in place under the
  // upper-case name. A non-empty token file replaces the inherited token file only in the
  // sidecar's list, while the editor keeps the inherited one.
  const serviceEnvironments got = nativeServiceEnvironments(list, "n1", "tok");
  EXPECT_EQ(got.editor, (EnvironmentList{"A=1", "LUMENSTACK_NATIVE_HOST_SERVICE_NONCE=n1",
                                         "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE=inh"}));
  EXPECT_EQ(got.sidecar, (EnvironmentList{"A=1", "LUMENSTACK_NATIVE_HOST_SERVICE_NONCE=n1",
                                          "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE=tok"}));

  // With an empty token file both lists are the same and no token-file entry is added.
  const serviceEnvironments noToken = nativeServiceEnvironments({"A=1"}, "n2", "");
  EXPECT_EQ(noToken.sidecar, noToken.editor);
  EXPECT_EQ(noToken.editor, (EnvironmentList{"A=1", "LUMENSTACK_NATIVE_HOST_SERVICE_NONCE=n2"}));
}

}  // namespace
}  // namespace lumenstack
