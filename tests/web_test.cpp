/*
 * Runs the Web service against a real HTTP server on this machine, with limits small enough that
 * faults show quickly. The fixture registers the routes, starts the server and adds the service to
 * a fresh World. Requests are made through `web`, and their results are looked at after stepping
 * the world, so tests alternate world.step() with short sleeps instead of blocking. The server
 * answers on threads of its own while the test thread runs the frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>

#include "platform/web/web.h"
#include "tests/test_components.h"
#include "tests/web_server.h"

namespace zx::test {
namespace {

using ::testing::HasSubstr;

constexpr float kDt = 1.f / 60.f;

// Encodes an opaque w x h picture in memory. PNG is lossless, so the first decoded byte must equal
// `red` again.
std::string png_bytes(int w, int h, unsigned char red) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 0);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = red;
    pixels[i + 3] = 255;
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        // Appending keeps the result right however many pieces the encoder hands over.
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
      },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

class WebTest : public ::testing::Test {
 protected:
  // Routes go in before start(), because from then on the server thread reads them.
  void SetUp() override {
    auto& h = server.http;
    h.Get("/text", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("hello, web", "text/plain");
    });
    h.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
      // Six times the 0.5 s time-out set below, yet teardown does not wait for it: stopping the
      // server ends the sleep.
      server.sleep_unless_stopping(3.0);
      r.set_content("late", "text/plain");
    });
    h.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      // Four times the 1024-byte cap, with the length known from the header.
      r.set_content(std::string(4096, 'x'), "text/plain");
    });
    // No length announced: the cap must hold while the body streams in.
    h.Get("/big-stream", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string block(512, 'y');
        // Eight blocks make 4096 bytes; the third, at 1536, is the first to pass the cap.
        for (int i = 0; i < 8; ++i) sink.write(block.data(), block.size());
        sink.done();
        return true;
      });
    });
    h.Get("/fail", [](const httplib::Request&, httplib::Response& r) {
      r.status = 500;
      r.set_content("oops", "text/plain");
    });
    h.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    // Promises 1000 bytes, sends 100 and hangs up.
    h.Get("/truncated", [](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(1000, "text/plain",
                             [](size_t offset, size_t, httplib::DataSink& sink) {
                               // The second call comes with offset 100; returning false there ends
                               // the answer 900 bytes short.
                               if (offset > 0) return false;
                               const std::string part(100, 'z');
                               sink.write(part.data(), part.size());
                               return true;
                             });
    });
    // Redirects to itself, so it outlasts any redirect limit, while /hop needs one redirect out of
    // the three allowed.
    h.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    h.Get("/hop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text"); });
    h.Get("/pic.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(png_bytes(8, 4, 200), "image/png");
    });
    h.Get("/huge.png", [](const httplib::Request&, httplib::Response& r) {
      // Only the width of 300 is meant to break a limit, the side of 256. The encoded file has to
      // stay under 1024 bytes, or the body cap would answer first with another error.
      r.set_content(png_bytes(300, 2, 10), "image/png");
    });
    h.Get("/not-a-pic.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html>sorry</html>", "text/html");
    });
    server.start();
    WebLimits limits;
    limits.timeout_seconds = 0.5;
    limits.connect_timeout_seconds = 0.5;
    limits.max_body_bytes = 1024;
    limits.max_redirects = 3;
    limits.max_picture_side = 256;
    web = &world.add_service<Web>(limits);
  }
  // Steps frames until the request finished (or about five seconds of frames went by).
  void finish(const WebRequest& r) {
    // Running out of frames is not reported here, so callers still have to check done() or ok().
    for (int i = 0; i < 5000 && !r.done(); ++i) {
      world.step(kDt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Members are destroyed in reverse order: the world goes first, while the server is still up,
  // and then the server stops and joins its thread. `web` points to the service added to `world`.
  LocalWebServer server;
  World world;
  Web* web = nullptr;
};

TEST_F(WebTest, TextAndPicturesArriveOnAFrameOfTheMainThread) {
  WebRequest text = web->get_text(server.url("/text"));
  WebRequest hop = web->get_text(server.url("/hop"));
  WebRequest pic = web->get_picture(server.url("/pic.png"));
  EXPECT_FALSE(text.done());  // never answered inside the call
  // All three requests are already under way, so frames stepped for one also serve the others.
  finish(text);
  finish(hop);
  finish(pic);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.text(), "hello, web");
  EXPECT_EQ(text.status(), 200);
  ASSERT_TRUE(hop.ok()) << hop.error();
  EXPECT_EQ(hop.text(), "hello, web");
  ASSERT_TRUE(pic.ok()) << pic.error();
  // Fatal, because the lines below dereference the picture.
  ASSERT_NE(pic.picture(), nullptr);
  EXPECT_EQ(pic.picture()->width, 8);
  EXPECT_EQ(pic.picture()->height, 4);
  EXPECT_EQ(pic.picture()->rgba.size(), 8u * 4u * 4u);
  EXPECT_EQ(pic.picture()->rgba[0], 200);
  EXPECT_EQ(web->pending(), 0u);
}

// One row of the fault table. Each row expects exactly one of the two error flags, and `error` is
// a substring of the message, so an empty one matches any text.
struct FaultCase {
  const char* name;
  std::string path;  // empty: a port nobody listens on
  bool picture;
  bool network_error;
  bool http_error;
  const char* error;
};

TEST_F(WebTest, EveryNetworkFaultEndsAsAFailedRequest) {
  // Binding to a free port and closing it again yields a port number that was just valid but has
  // no listener.
  int refused_port = 0;
  {
    httplib::Server closed;
    refused_port = closed.bind_to_any_port("127.0.0.1");
  }  // closed again: connections are refused
  // "edirect" leaves out the first letter so that either case matches. An answer with status 200
  // that cannot be used as a picture counts as a network error, not an HTTP one.
  const FaultCase cases[] = {
      {"refused", "", false, true, false, ""},
      {"slower than the time-out", "/slow", false, true, false, "timed out"},
      {"larger than the cap", "/big", false, true, false, "larger than 1024"},
      {"streamed past the cap", "/big-stream", false, true, false, "larger than 1024"},
      {"HTTP 500", "/fail", false, false, true, "HTTP status 500"},
      {"HTTP 404", "/missing", false, false, true, "HTTP status 404"},
      {"truncated", "/truncated", false, true, false, ""},
      {"redirect loop", "/loop", false, true, false, "edirect"},
      {"picture that is not one", "/not-a-pic.png", true, true, false, "not a picture"},
      {"picture too large", "/huge.png", true, true, false, "not a picture"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = c.path.empty()
                                ? "http://127.0.0.1:" + std::to_string(refused_port) + "/text"
                                : server.url(c.path);
    WebRequest r = c.picture ? web->get_picture(url) : web->get_text(url);
    finish(r);
    ASSERT_TRUE(r.done());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.network_error(), c.network_error);
    EXPECT_EQ(r.http_error(), c.http_error);
    EXPECT_THAT(r.error(), HasSubstr(c.error));
    // A failed request hands out no partial body, even where bytes had arrived, as with
    // /truncated.
    EXPECT_TRUE(r.text().empty());
    EXPECT_EQ(r.picture(), nullptr);
  }
}

TEST_F(WebTest, OnlyHttpAndHttpsAreSpokenAndPeersAreVerified) {
  WebRequest file = web->get_text("file:///etc/hostname");
  // A plain-HTTP server spoken to over TLS fails the handshake instead of being trusted.
  WebRequest tls = web->get_text("https://127.0.0.1:" + std::to_string(server.port()) + "/text");
  finish(file);
  finish(tls);
  EXPECT_TRUE(file.network_error());
  EXPECT_TRUE(tls.network_error());
}

// Waits for a slow request in a routine, the way the game's downloads do.
class Waiter : public Component {
  ZX_COMPONENT(Waiter)
 public:
  Web* web = nullptr;
  std::string url;
  bool resumed = false;
  Routine fetch() {
    // The request is a local of the routine, so it lives across the wait. `resumed` is set only
    // past the co_await and so tells whether the wait ended normally.
    WebRequest r = web->get_text(url);
    co_await r.wait();
    resumed = true;
  }
};
void Waiter::describe(Describe<Waiter>&) {}

TEST_F(WebTest, NoFrameWaitsAndStoppingTheRoutineCancelsTheRequest) {
  Waiter& w = *world.create_object("waiter").add_component<Waiter>();
  w.web = web;
  w.url = server.url("/slow");
  const RoutineId id = w.start_routine(w.fetch());
  // Frames go on while the answer is outstanding; none of them lasts anywhere near the
  // server's delay (a frame that waited on the network would take the whole time-out).
  double longest = 0;
  // Twelve frames with 5 ms pauses take some 60 ms, well inside the 0.5 s time-out, so the request
  // must still be pending afterwards.
  for (int i = 0; i < 12; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    world.step(kDt);
    // Only the step is timed, not the sleep after it; the bound of 0.25 s is half the time-out.
    longest = std::max(
        longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(w.resumed);
  EXPECT_LT(longest, 0.25);
  EXPECT_EQ(web->pending(), 1u);
  w.stop_routine(id);
  // The network thread drops the cancelled transfer; no answer is ever handed out.
  for (int i = 0; i < 500 && web->pending() > 0; ++i) {
    world.step(kDt);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(web->pending(), 0u);
  EXPECT_FALSE(w.resumed);
}

TEST_F(WebTest, ARoutineResumesWhenItsRequestFinished) {
  Waiter& w = *world.create_object("waiter").add_component<Waiter>();
  w.web = web;
  w.url = server.url("/text");
  w.start_routine(w.fetch());
  // Leaves as soon as the routine resumes; the frame limit only keeps a lost wake-up from hanging
  // the test.
  for (int i = 0; i < 2000 && !w.resumed; ++i) {
    world.step(kDt);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(w.resumed);
}

}  // namespace
}  // namespace zx::test
