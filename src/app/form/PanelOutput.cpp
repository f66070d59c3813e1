#include "app/form/PanelOutput.h"

#include "playback/VlcPlayerPanel.h"

namespace app {

void PanelOutput::Play(const std::string& address) {
    if (panel_ != nullptr) panel_->Play(address);
}

void PanelOutput::PlayWithHeaders(const std::string& address, const StreamHeaders& headers) {
    if (panel_ != nullptr)
        panel_->Play(address, playback::HttpHeaders{headers.UserAgent, headers.Referrer});
}

void PanelOutput::PauseOrStop() {
    if (panel_ != nullptr) panel_->PauseOrStop();
}

void PanelOutput::SetVolume(int level) {
    if (panel_ != nullptr) panel_->SetVolume(level);
}

void PanelOutput::SetMute(bool muted) {
    if (panel_ != nullptr) panel_->SetMute(muted);
}

void PanelOutput::SetAspectRatio(const std::string& ratio) {
    if (panel_ != nullptr) panel_->SetAspectRatio(ratio);
}

}  // namespace app
