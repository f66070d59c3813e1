#pragma once

// Binding to libvlc at run time: the library file in the Program directory, a fixed table of
// 218 functions looked up by their exported names, and one text that says why loading failed.
// Nothing else in the program refers to libvlc directly; the player panel triggers the load
// and calls through the table. Everything here runs on the window thread only.

#include "playback/LibvlcTypes.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>

namespace playback {

// The shared-library file, looked for in the Program directory and nowhere else.
inline constexpr const char* LibvlcFileName = "libvlc.so.5";
inline constexpr std::size_t LibvlcFunctionCount = 218;

// A writable reference to one slot of a function table, whatever the slot's pointer type,
// so that one lookup routine can fill typed and untyped slots alike.
class LibvlcSlot {
public:
    explicit LibvlcSlot(void*& target) noexcept
        : target_(&target), store_(&StoreData), load_(&LoadData) {}

    template <typename Function>
    requires std::is_function_v<Function>
    explicit LibvlcSlot(Function*& target) noexcept
        : target_(&target), store_(&StoreFunction<Function>), load_(&LoadFunction<Function>) {}

    void Store(void* address) const { store_(target_, address); }
    void* Address() const { return load_(target_); }

private:
    static void StoreData(void* target, void* address) { *static_cast<void**>(target) = address; }
    static void* LoadData(void* target) { return *static_cast<void**>(target); }

    // A symbol address converts to a function pointer as on every POSIX system (dlsym relies on
    // it); the conversion is conditionally supported, never undefined, there.
    template <typename Function>
    static void StoreFunction(void* target, void* address) {
        *static_cast<Function**>(target) = reinterpret_cast<Function*>(address);
    }
    template <typename Function>
    static void* LoadFunction(void* target) {
        return reinterpret_cast<void*>(*static_cast<Function**>(target));
    }

    void* target_;
    void (*store_)(void* target, void* address);
    void* (*load_)(void* target);
};

// Adds an option to a media before it plays (":name=value"); libvlc trusts it, so only options
// the program makes itself may go in.
using LibvlcMediaOptionFunction = void (*)(LibvlcMedia* media, const char* option);

// One member per exported name, named as the export. The functions the program calls carry
// their real signatures; the others are looked up only so that an incomplete libvlc is refused.
// Members are in table order; the lookup order itself is fixed in VlcLibrary.cpp.
struct LibvlcFunctionTable {
    // Instance, errors, version and events
    LibvlcTextFunction libvlc_errmsg = nullptr;
    void* libvlc_clearerr = nullptr;
    void* libvlc_vprinterr = nullptr;
    void* libvlc_printerr = nullptr;
    LibvlcNewFunction libvlc_new = nullptr;
    LibvlcInstanceFunction libvlc_release = nullptr;
    LibvlcInstanceFunction libvlc_retain = nullptr;
    void* libvlc_add_intf = nullptr;
    void* libvlc_wait = nullptr;
    void* libvlc_set_user_agent = nullptr;
    LibvlcTextFunction libvlc_get_version = nullptr;
    void* libvlc_get_compiler = nullptr;
    void* libvlc_get_changeset = nullptr;
    LibvlcEventAttachFunction libvlc_event_attach = nullptr;
    LibvlcEventDetachFunction libvlc_event_detach = nullptr;
    void* libvlc_event_type_name = nullptr;

    // Log
    void* libvlc_get_log_verbosity = nullptr;
    void* libvlc_set_log_verbosity = nullptr;
    void* libvlc_log_open = nullptr;
    void* libvlc_log_close = nullptr;
    void* libvlc_log_count = nullptr;
    void* libvlc_log_clear = nullptr;
    void* libvlc_log_get_iterator = nullptr;
    void* libvlc_log_iterator_free = nullptr;
    void* libvlc_log_iterator_has_next = nullptr;
    void* libvlc_log_iterator_next = nullptr;

    // Media
    LibvlcMediaNewFunction libvlc_media_new_location = nullptr;
    LibvlcMediaNewFunction libvlc_media_new_path = nullptr;
    void* libvlc_media_new_as_node = nullptr;
    LibvlcMediaOptionFunction libvlc_media_add_option = nullptr;
    void* libvlc_media_add_option_flag = nullptr;
    void* libvlc_media_retain = nullptr;
    LibvlcMediaFunction libvlc_media_release = nullptr;
    void* libvlc_media_get_mrl = nullptr;
    void* libvlc_media_duplicate = nullptr;
    void* libvlc_media_get_meta = nullptr;
    void* libvlc_media_set_meta = nullptr;
    void* libvlc_media_save_meta = nullptr;
    void* libvlc_media_get_state = nullptr;
    LibvlcMediaStatsFunction libvlc_media_get_stats = nullptr;
    void* libvlc_media_subitems = nullptr;
    void* libvlc_media_event_manager = nullptr;
    void* libvlc_media_get_duration = nullptr;
    void* libvlc_media_parse = nullptr;
    void* libvlc_media_parse_async = nullptr;
    void* libvlc_media_is_parsed = nullptr;
    void* libvlc_media_set_user_data = nullptr;
    void* libvlc_media_get_user_data = nullptr;
    void* libvlc_media_get_tracks_info = nullptr;

    // Media player
    LibvlcMediaPlayerNewFunction libvlc_media_player_new = nullptr;
    void* libvlc_media_player_new_from_media = nullptr;
    LibvlcPlayerFunction libvlc_media_player_release = nullptr;
    void* libvlc_media_player_retain = nullptr;
    LibvlcSetMediaFunction libvlc_media_player_set_media = nullptr;
    void* libvlc_media_player_get_media = nullptr;
    LibvlcEventManagerFunction libvlc_media_player_event_manager = nullptr;
    void* libvlc_media_player_is_playing = nullptr;
    LibvlcPlayerStatusFunction libvlc_media_player_play = nullptr;
    void* libvlc_media_player_set_pause = nullptr;
    LibvlcPlayerFunction libvlc_media_player_pause = nullptr;
    LibvlcPlayerFunction libvlc_media_player_stop = nullptr;
    void* libvlc_video_set_callbacks = nullptr;
    void* libvlc_video_set_format = nullptr;
    void* libvlc_media_player_set_nsobject = nullptr;
    void* libvlc_media_player_get_nsobject = nullptr;
    void* libvlc_media_player_set_agl = nullptr;
    void* libvlc_media_player_get_agl = nullptr;
    LibvlcSetXWindowFunction libvlc_media_player_set_xwindow = nullptr;
    void* libvlc_media_player_get_xwindow = nullptr;
    LibvlcSetHwndFunction libvlc_media_player_set_hwnd = nullptr;
    void* libvlc_media_player_get_hwnd = nullptr;
    void* libvlc_media_player_get_length = nullptr;
    void* libvlc_media_player_get_time = nullptr;
    void* libvlc_media_player_set_time = nullptr;
    void* libvlc_media_player_get_position = nullptr;
    void* libvlc_media_player_set_position = nullptr;
    void* libvlc_media_player_set_chapter = nullptr;
    void* libvlc_media_player_get_chapter = nullptr;
    void* libvlc_media_player_get_chapter_count = nullptr;
    void* libvlc_media_player_will_play = nullptr;
    void* libvlc_media_player_get_chapter_count_for_title = nullptr;
    void* libvlc_media_player_set_title = nullptr;
    void* libvlc_media_player_get_title = nullptr;
    void* libvlc_media_player_get_title_count = nullptr;
    void* libvlc_media_player_previous_chapter = nullptr;
    void* libvlc_media_player_next_chapter = nullptr;
    void* libvlc_media_player_set_rate = nullptr;
    void* libvlc_media_player_get_rate = nullptr;
    LibvlcGetStateFunction libvlc_media_player_get_state = nullptr;
    LibvlcGetFpsFunction libvlc_media_player_get_fps = nullptr;
    void* libvlc_media_player_has_vout = nullptr;
    void* libvlc_media_player_is_seekable = nullptr;
    void* libvlc_media_player_can_pause = nullptr;
    void* libvlc_media_player_next_frame = nullptr;

    // Track descriptions
    void* libvlc_track_description_release = nullptr;

    // Video
    void* libvlc_toggle_fullscreen = nullptr;
    void* libvlc_set_fullscreen = nullptr;
    void* libvlc_get_fullscreen = nullptr;
    void* libvlc_video_set_key_input = nullptr;
    void* libvlc_video_set_mouse_input = nullptr;
    LibvlcVideoSizeFunction libvlc_video_get_size = nullptr;
    void* libvlc_video_get_cursor = nullptr;
    void* libvlc_video_get_scale = nullptr;
    LibvlcSetScaleFunction libvlc_video_set_scale = nullptr;
    void* libvlc_video_get_aspect_ratio = nullptr;
    LibvlcSetTextFunction libvlc_video_set_aspect_ratio = nullptr;
    void* libvlc_video_get_spu = nullptr;
    void* libvlc_video_get_spu_count = nullptr;
    void* libvlc_video_get_spu_description = nullptr;
    void* libvlc_video_set_spu = nullptr;
    void* libvlc_video_set_subtitle_file = nullptr;
    void* libvlc_video_get_title_description = nullptr;
    void* libvlc_video_get_chapter_description = nullptr;
    void* libvlc_video_get_crop_geometry = nullptr;
    void* libvlc_video_set_crop_geometry = nullptr;
    void* libvlc_video_get_teletext = nullptr;
    void* libvlc_video_set_teletext = nullptr;
    void* libvlc_toggle_teletext = nullptr;
    void* libvlc_video_get_track_count = nullptr;
    void* libvlc_video_get_track_description = nullptr;
    LibvlcPlayerStatusFunction libvlc_video_get_track = nullptr;
    void* libvlc_video_set_track = nullptr;
    void* libvlc_video_take_snapshot = nullptr;
    void* libvlc_video_set_deinterlace = nullptr;
    void* libvlc_video_get_marquee_int = nullptr;
    void* libvlc_video_get_marquee_string = nullptr;
    void* libvlc_video_set_marquee_int = nullptr;
    void* libvlc_video_set_marquee_string = nullptr;
    void* libvlc_video_get_logo_int = nullptr;
    void* libvlc_video_set_logo_int = nullptr;
    void* libvlc_video_set_logo_string = nullptr;
    void* libvlc_video_get_adjust_int = nullptr;
    void* libvlc_video_set_adjust_int = nullptr;
    void* libvlc_video_get_adjust_float = nullptr;
    void* libvlc_video_set_adjust_float = nullptr;

    // Audio
    void* libvlc_audio_output_list_get = nullptr;
    void* libvlc_audio_output_list_release = nullptr;
    void* libvlc_audio_output_set = nullptr;
    void* libvlc_audio_output_device_count = nullptr;
    void* libvlc_audio_output_device_longname = nullptr;
    void* libvlc_audio_output_device_id = nullptr;
    void* libvlc_audio_output_device_set = nullptr;
    void* libvlc_audio_output_get_device_type = nullptr;
    void* libvlc_audio_output_set_device_type = nullptr;
    void* libvlc_audio_toggle_mute = nullptr;
    void* libvlc_audio_get_mute = nullptr;
    LibvlcSetIntFunction libvlc_audio_set_mute = nullptr;
    void* libvlc_audio_get_volume = nullptr;
    LibvlcSetIntStatusFunction libvlc_audio_set_volume = nullptr;
    void* libvlc_audio_get_track_count = nullptr;
    void* libvlc_audio_get_track_description = nullptr;
    LibvlcPlayerStatusFunction libvlc_audio_get_track = nullptr;
    void* libvlc_audio_set_track = nullptr;
    void* libvlc_audio_get_channel = nullptr;
    void* libvlc_audio_set_channel = nullptr;
    void* libvlc_audio_get_delay = nullptr;
    void* libvlc_audio_set_delay = nullptr;

    // Media list
    void* libvlc_media_list_new = nullptr;
    void* libvlc_media_list_release = nullptr;
    void* libvlc_media_list_retain = nullptr;
    void* libvlc_media_list_set_media = nullptr;
    void* libvlc_media_list_media = nullptr;
    void* libvlc_media_list_add_media = nullptr;
    void* libvlc_media_list_insert_media = nullptr;
    void* libvlc_media_list_remove_index = nullptr;
    void* libvlc_media_list_count = nullptr;
    void* libvlc_media_list_item_at_index = nullptr;
    void* libvlc_media_list_index_of_item = nullptr;
    void* libvlc_media_list_is_readonly = nullptr;
    void* libvlc_media_list_lock = nullptr;
    void* libvlc_media_list_unlock = nullptr;
    void* libvlc_media_list_event_manager = nullptr;

    // Media list player
    void* libvlc_media_list_player_new = nullptr;
    void* libvlc_media_list_player_release = nullptr;
    void* libvlc_media_list_player_set_media_player = nullptr;
    void* libvlc_media_list_player_set_media_list = nullptr;
    void* libvlc_media_list_player_play = nullptr;
    void* libvlc_media_list_player_pause = nullptr;
    void* libvlc_media_list_player_is_playing = nullptr;
    void* libvlc_media_list_player_get_state = nullptr;
    void* libvlc_media_list_player_play_item_at_index = nullptr;
    void* libvlc_media_list_player_play_item = nullptr;
    void* libvlc_media_list_player_stop = nullptr;
    void* libvlc_media_list_player_next = nullptr;
    void* libvlc_media_list_player_previous = nullptr;
    void* libvlc_media_list_player_set_playback_mode = nullptr;
    void* libvlc_media_list_player_event_manager = nullptr;

    // Media library
    void* libvlc_media_library_new = nullptr;
    void* libvlc_media_library_release = nullptr;
    void* libvlc_media_library_retain = nullptr;
    void* libvlc_media_library_load = nullptr;
    void* libvlc_media_library_media_list = nullptr;

    // Media discoverer
    void* libvlc_media_discoverer_new_from_name = nullptr;
    void* libvlc_media_discoverer_release = nullptr;
    void* libvlc_media_discoverer_localized_name = nullptr;
    void* libvlc_media_discoverer_media_list = nullptr;
    void* libvlc_media_discoverer_event_manager = nullptr;
    void* libvlc_media_discoverer_is_running = nullptr;

    // VLM
    void* libvlc_vlm_release = nullptr;
    void* libvlc_vlm_add_broadcast = nullptr;
    void* libvlc_vlm_add_vod = nullptr;
    void* libvlc_vlm_del_media = nullptr;
    void* libvlc_vlm_set_output = nullptr;
    void* libvlc_vlm_set_input = nullptr;
    void* libvlc_vlm_add_input = nullptr;
    void* libvlc_vlm_set_loop = nullptr;
    void* libvlc_vlm_set_mux = nullptr;
    void* libvlc_vlm_change_media = nullptr;
    void* libvlc_vlm_play_media = nullptr;
    void* libvlc_vlm_stop_media = nullptr;
    void* libvlc_vlm_pause_media = nullptr;
    void* libvlc_vlm_seek_media = nullptr;
    void* libvlc_vlm_show_media = nullptr;
    void* libvlc_vlm_get_media_instance_position = nullptr;
    void* libvlc_vlm_get_media_instance_time = nullptr;
    void* libvlc_vlm_get_media_instance_length = nullptr;
    void* libvlc_vlm_get_media_instance_rate = nullptr;
    void* libvlc_vlm_get_event_manager = nullptr;
};

// Functions of libvlc 2.1 and later that are not in the table: looked up after it, and a
// library without them is still accepted (the panel then goes without what they give).
struct LibvlcLaterFunctions {
    LibvlcLogSetFunction libvlc_log_set = nullptr;
    LibvlcLogUnsetFunction libvlc_log_unset = nullptr;
    LibvlcLogGetObjectFunction libvlc_log_get_object = nullptr;
    LibvlcTracksGetFunction libvlc_media_tracks_get = nullptr;
    LibvlcTracksReleaseFunction libvlc_media_tracks_release = nullptr;
};
const LibvlcLaterFunctions& LibvlcLater();

// Process-wide state. The module handle is none until a load succeeds and is never released:
// libvlc stays loaded until the process ends.
void* LibvlcModule();
// The directory the library is loaded from, with its trailing "/". Empty before the first
// load attempt.
const std::string& LibvlcDirectory();
// Empty when the last load attempt succeeded completely, otherwise why it did not.
const std::string& LibvlcLoadError();
// The slots the player panel calls through; every slot is null until it is resolved.
const LibvlcFunctionTable& Libvlc();

// Loads libvlc from the Program directory (`programDirectory`; empty: the running program
// file's) and resolves the table in order, stopping at the first missing name. Does nothing once
// the library is loaded, even if a name was missing; after a failed load a later call tries
// again. The outcome is in LibvlcLoadError(). The players' runtime is the one caller.
void LoadLibvlc(const std::string& programDirectory);

// Looks `name` up in the loaded library and stores the address, or null, in `slot`. On a miss
// (or with no library loaded) LibvlcLoadError() becomes "Procedure "<name>" not found!".
bool ResolveLibvlcFunction(LibvlcSlot slot, const char* name);

// The table's names in lookup order, and the address a slot holds now (null if unresolved).
// LibvlcFunctionAddress throws std::out_of_range for an index past the table.
std::array<const char*, LibvlcFunctionCount> LibvlcFunctionNames();
void* LibvlcFunctionAddress(std::size_t index);

// Forgets the loaded module, empties both texts and nulls every slot, so that the next LoadLibvlc
// starts afresh (for another runtime); it never unloads the library.
void ForgetLibvlc();

}  // namespace playback
