// The desktop module's side: the client behind the view the game binary opens.

#include "app/desktop_module.h"

namespace zx {
namespace {

// Adapts DesktopClient to the DesktopView interface by forwarding each call unchanged to the
// client it owns, so the caller needs nothing but virtual calls.
class ClientView final : public DesktopView {
 public:
  explicit ClientView(std::unique_ptr<DesktopClient> client) : client_(std::move(client)) {}
  void prepare(EngineOptions& options) const override { client_->prepare(options); }
  void attach(Engine& engine) override { client_->attach(engine); }
  void add_commands(Driver& driver) override { client_->add_commands(driver); }
  void run(Engine& engine, long long max_frames) override { client_->run(engine, max_frames); }
  bool screenshot(Engine& engine, long long frames, const std::filesystem::path& png,
                  std::string& error) override {
    return client_->screenshot(engine, frames, png, error);
  }

 private:
  std::unique_ptr<DesktopClient> client_;
};

}  // namespace
}  // namespace zx

// C linkage keeps the name unmangled so that it matches kOpenDesktopViewSymbol; rename both
// together. Default visibility exports it even from a module built with hidden symbols.
extern "C" __attribute__((visibility("default"))) zx::DesktopView* zx_open_desktop_view(
    const zx::DesktopSettings& settings, std::string& error, zx::DesktopFault& fault) {
  std::unique_ptr<zx::DesktopClient> client = zx::DesktopClient::open(settings, error, &fault);
  // Ownership leaves as a raw pointer, which the caller must delete.
  return client ? new zx::ClientView(std::move(client)) : nullptr;
}
