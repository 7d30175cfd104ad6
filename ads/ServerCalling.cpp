/*
 * Looks up the downloader when it wakes and again on each enable, then on start asks it for
 * whatever its flags say is outstanding.
 */
#include "ads/ServerCalling.h"

void ServerCalling::describe(zx::Describe<ServerCalling>&) {}

void ServerCalling::awake() {
  if (server_script) return;
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_script = zx::ref_to(*s);
}

void ServerCalling::on_enable() {
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_script = zx::ref_to(*s);
}

void ServerCalling::start() {
  Get_Data_From_Server* server = server_script.get();
  if (!server) return;
  // Without the campaign text only that is requested; icons and interstitial pictures are left
  // alone on this pass.
  if (!server->LinksGot) {
    server->DownloadNativeGameID(*this);
    return;
  }
  if (!server->NativeIconGot) server->CallToDownloadNativeIcons(*this);
  if (Get_Data_From_Server::inst_counter <= 1) server->DownloadInstImage(*this);
}
