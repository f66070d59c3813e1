/*
 * Binds libvlc at run time through one process-wide LoaderState reached by State(). LoadLibvlc
 * first finds the Program directory. It then opens the library there with that directory made
 * current, fills the function table slot by slot from the list TableEntries builds, and last fills
 * the optional later functions. The accessors only read that state. ForgetLibvlc empties it
 * without closing the module, so the next LoadLibvlc starts again. Names and slot references come
 * from one macro list, so the loader, LibvlcFunctionNames and LibvlcFunctionAddress share the same
 * order.
 */
#include "playback/VlcLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace playback {
namespace {

// Everything the loader keeps between calls. A non-null Module is what marks a finished load.
struct LoaderState {
    void* Module = nullptr;  // deliberately never dlclosed: libvlc lives as long as the process
    // Handed out by reference through LibvlcDirectory. The reference stays valid, but its contents
    // change on the next load or on ForgetLibvlc.
    std::string Directory;
    // Written by SetLoadFailure or ResolveLibvlcFunction and cleared at the start of each real
    // load attempt.
    std::string LoadError;
    LibvlcFunctionTable Functions;
    LibvlcLaterFunctions Later;
};

// Emptied by static destruction when the program ends, like every text of the program.
LoaderState& State() {
    // A function-local static is built on first use, so the state exists before any caller reaches
    // it, whatever the order of static initialisation across files.
    static LoaderState state;
    return state;
}

// Pairs an exported name with a writable reference into a LibvlcFunctionTable. The reference
// points into the table given to TableEntries, so an entry is only good while that table lives.
struct LibvlcTableEntry {
    const char* Name;
    LibvlcSlot Slot;
};

// The lookup order. A libvlc is accepted only if it exports every one of these names, so the
// order decides which missing name the error text reports. The macro keeps each text equal to
// its member's name.
// clang-format off
#define TELVARO_LIBVLC_SLOT(name) LibvlcTableEntry{#name, LibvlcSlot(table.name)}
// clang-format on

std::array<LibvlcTableEntry, LibvlcFunctionCount> TableEntries(LibvlcFunctionTable& table) {
    // The list is rebuilt on every call, which is cheap because it holds only pointers. Each macro
    // use picks the typed or the untyped LibvlcSlot constructor from the member's declared type.
    // The array's size is LibvlcFunctionCount, so the list, the struct and that constant have to
    // agree.
    return {
        // Instance, errors, version and events
        TELVARO_LIBVLC_SLOT(libvlc_errmsg),
        TELVARO_LIBVLC_SLOT(libvlc_clearerr),
        TELVARO_LIBVLC_SLOT(libvlc_vprinterr),
        TELVARO_LIBVLC_SLOT(libvlc_printerr),
        TELVARO_LIBVLC_SLOT(libvlc_new),
        TELVARO_LIBVLC_SLOT(libvlc_release),
        TELVARO_LIBVLC_SLOT(libvlc_retain),
        TELVARO_LIBVLC_SLOT(libvlc_add_intf),
        TELVARO_LIBVLC_SLOT(libvlc_wait),
        TELVARO_LIBVLC_SLOT(libvlc_set_user_agent),
        TELVARO_LIBVLC_SLOT(libvlc_get_version),
        TELVARO_LIBVLC_SLOT(libvlc_get_compiler),
        TELVARO_LIBVLC_SLOT(libvlc_get_changeset),
        TELVARO_LIBVLC_SLOT(libvlc_event_attach),
        TELVARO_LIBVLC_SLOT(libvlc_event_detach),
        TELVARO_LIBVLC_SLOT(libvlc_event_type_name),
        // Log
        TELVARO_LIBVLC_SLOT(libvlc_get_log_verbosity),
        TELVARO_LIBVLC_SLOT(libvlc_set_log_verbosity),
        TELVARO_LIBVLC_SLOT(libvlc_log_open),
        TELVARO_LIBVLC_SLOT(libvlc_log_close),
        TELVARO_LIBVLC_SLOT(libvlc_log_count),
        TELVARO_LIBVLC_SLOT(libvlc_log_clear),
        TELVARO_LIBVLC_SLOT(libvlc_log_get_iterator),
        TELVARO_LIBVLC_SLOT(libvlc_log_iterator_free),
        TELVARO_LIBVLC_SLOT(libvlc_log_iterator_has_next),
        TELVARO_LIBVLC_SLOT(libvlc_log_iterator_next),
        // Media
        TELVARO_LIBVLC_SLOT(libvlc_media_new_location),
        TELVARO_LIBVLC_SLOT(libvlc_media_new_path),
        TELVARO_LIBVLC_SLOT(libvlc_media_new_as_node),
        TELVARO_LIBVLC_SLOT(libvlc_media_add_option),
        TELVARO_LIBVLC_SLOT(libvlc_media_add_option_flag),
        TELVARO_LIBVLC_SLOT(libvlc_media_retain),
        TELVARO_LIBVLC_SLOT(libvlc_media_release),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_mrl),
        TELVARO_LIBVLC_SLOT(libvlc_media_duplicate),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_meta),
        TELVARO_LIBVLC_SLOT(libvlc_media_set_meta),
        TELVARO_LIBVLC_SLOT(libvlc_media_save_meta),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_state),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_stats),
        TELVARO_LIBVLC_SLOT(libvlc_media_subitems),
        TELVARO_LIBVLC_SLOT(libvlc_media_event_manager),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_duration),
        TELVARO_LIBVLC_SLOT(libvlc_media_parse),
        TELVARO_LIBVLC_SLOT(libvlc_media_parse_async),
        TELVARO_LIBVLC_SLOT(libvlc_media_is_parsed),
        TELVARO_LIBVLC_SLOT(libvlc_media_set_user_data),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_user_data),
        TELVARO_LIBVLC_SLOT(libvlc_media_get_tracks_info),
        // Media player
        TELVARO_LIBVLC_SLOT(libvlc_media_player_new),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_new_from_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_release),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_retain),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_event_manager),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_is_playing),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_play),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_pause),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_pause),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_stop),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_callbacks),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_format),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_nsobject),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_nsobject),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_agl),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_agl),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_xwindow),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_xwindow),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_hwnd),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_hwnd),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_length),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_time),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_time),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_position),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_position),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_chapter),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_chapter),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_chapter_count),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_will_play),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_chapter_count_for_title),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_title),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_title),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_title_count),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_previous_chapter),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_next_chapter),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_set_rate),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_rate),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_state),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_get_fps),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_has_vout),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_is_seekable),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_can_pause),
        TELVARO_LIBVLC_SLOT(libvlc_media_player_next_frame),
        // Track descriptions
        TELVARO_LIBVLC_SLOT(libvlc_track_description_release),
        // Video
        TELVARO_LIBVLC_SLOT(libvlc_toggle_fullscreen),
        TELVARO_LIBVLC_SLOT(libvlc_set_fullscreen),
        TELVARO_LIBVLC_SLOT(libvlc_get_fullscreen),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_key_input),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_mouse_input),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_size),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_cursor),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_scale),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_scale),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_aspect_ratio),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_aspect_ratio),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_spu),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_spu_count),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_spu_description),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_spu),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_subtitle_file),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_title_description),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_chapter_description),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_crop_geometry),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_crop_geometry),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_teletext),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_teletext),
        TELVARO_LIBVLC_SLOT(libvlc_toggle_teletext),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_track_count),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_track_description),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_track),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_track),
        TELVARO_LIBVLC_SLOT(libvlc_video_take_snapshot),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_deinterlace),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_marquee_int),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_marquee_string),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_marquee_int),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_marquee_string),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_logo_int),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_logo_int),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_logo_string),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_adjust_int),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_adjust_int),
        TELVARO_LIBVLC_SLOT(libvlc_video_get_adjust_float),
        TELVARO_LIBVLC_SLOT(libvlc_video_set_adjust_float),
        // Audio
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_list_get),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_list_release),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_set),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_device_count),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_device_longname),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_device_id),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_device_set),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_get_device_type),
        TELVARO_LIBVLC_SLOT(libvlc_audio_output_set_device_type),
        TELVARO_LIBVLC_SLOT(libvlc_audio_toggle_mute),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_mute),
        TELVARO_LIBVLC_SLOT(libvlc_audio_set_mute),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_volume),
        TELVARO_LIBVLC_SLOT(libvlc_audio_set_volume),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_track_count),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_track_description),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_track),
        TELVARO_LIBVLC_SLOT(libvlc_audio_set_track),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_channel),
        TELVARO_LIBVLC_SLOT(libvlc_audio_set_channel),
        TELVARO_LIBVLC_SLOT(libvlc_audio_get_delay),
        TELVARO_LIBVLC_SLOT(libvlc_audio_set_delay),
        // Media list
        TELVARO_LIBVLC_SLOT(libvlc_media_list_new),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_release),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_retain),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_set_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_add_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_insert_media),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_remove_index),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_count),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_item_at_index),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_index_of_item),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_is_readonly),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_lock),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_unlock),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_event_manager),
        // Media list player
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_new),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_release),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_set_media_player),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_set_media_list),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_play),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_pause),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_is_playing),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_get_state),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_play_item_at_index),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_play_item),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_stop),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_next),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_previous),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_set_playback_mode),
        TELVARO_LIBVLC_SLOT(libvlc_media_list_player_event_manager),
        // Media library
        TELVARO_LIBVLC_SLOT(libvlc_media_library_new),
        TELVARO_LIBVLC_SLOT(libvlc_media_library_release),
        TELVARO_LIBVLC_SLOT(libvlc_media_library_retain),
        TELVARO_LIBVLC_SLOT(libvlc_media_library_load),
        TELVARO_LIBVLC_SLOT(libvlc_media_library_media_list),
        // Media discoverer
        TELVARO_LIBVLC_SLOT(libvlc_media_discoverer_new_from_name),
        TELVARO_LIBVLC_SLOT(libvlc_media_discoverer_release),
        TELVARO_LIBVLC_SLOT(libvlc_media_discoverer_localized_name),
        TELVARO_LIBVLC_SLOT(libvlc_media_discoverer_media_list),
        TELVARO_LIBVLC_SLOT(libvlc_media_discoverer_event_manager),
        TELVARO_LIBVLC_SLOT(libvlc_media_discoverer_is_running),
        // VLM
        TELVARO_LIBVLC_SLOT(libvlc_vlm_release),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_add_broadcast),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_add_vod),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_del_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_set_output),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_set_input),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_add_input),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_set_loop),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_set_mux),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_change_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_play_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_stop_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_pause_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_seek_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_show_media),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_get_media_instance_position),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_get_media_instance_time),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_get_media_instance_length),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_get_media_instance_rate),
        TELVARO_LIBVLC_SLOT(libvlc_vlm_get_event_manager),
    };
}

#undef TELVARO_LIBVLC_SLOT

std::string WithTrailingSeparator(std::string directory) {
    // Appends one '/' unless the text already ends in one, so "/opt/app" gives "/opt/app/",
    // "/opt/app/" stays as it is, and "" becomes "/".
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

// The directory of the running program, or the error code that kept us from reading it.
std::string ProgramDirectory(int& errorCode) {
    std::error_code error;
    // /proc/self/exe is the kernel's link to the running program file. The error_code overload
    // reports failure instead of throwing.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // The system error number goes to the caller, and the empty result makes LoadLibvlc stop
        // before trying dlopen.
        errorCode = error.value();
        return {};
    }
    // For example, /opt/app/bin/player gives /opt/app/bin/.
    return WithTrailingSeparator(exe.parent_path().string());
}

// Makes a directory current for the lifetime of the guard and puts the previous one back
// whatever happens in between. If the current directory cannot be read (it was removed), it is
// left alone: we could not restore it afterwards.
class CurrentDirectoryGuard {
public:
    // The current directory is read before anything is changed. If that read fails, nothing is
    // changed and the destructor has nothing to restore.
    explicit CurrentDirectoryGuard(const std::string& directory) {
        std::error_code error;
        std::filesystem::path previous = std::filesystem::current_path(error);
        if (error) return;
        // remembered_ is set before the change is tried, so the destructor still runs when the
        // change failed; it then sets the directory that is already current.
        remembered_ = std::move(previous);
        std::filesystem::current_path(directory, error);  // a failure only affects dependencies
    }
    // Uses the error_code overload, so a failed restore throws nothing out of the destructor,
    // which would end the program.
    ~CurrentDirectoryGuard() {
        if (!remembered_) return;
        std::error_code error;
        std::filesystem::current_path(*remembered_, error);
    }
    // Copying is refused, since two guards would each restore the directory when they end.
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

private:
    std::optional<std::filesystem::path> remembered_;
};

// Overwrites LoadError with the file name and the number that ProgramDirectory or OpenLibrary
// left. With errorCode 2 the text reads: Library not found libvlc.so.5, GetLastError() = 2.
void SetLoadFailure(int errorCode) {
    State().LoadError = std::string("Library not found ") + LibvlcFileName +
                        ", GetLastError() = " + std::to_string(errorCode);
}

// dlopen reports its reason only as text, so the number in the message comes from the system
// calls around it: a file that is not there (or not reachable) gives the errno of stat, e.g.
// 2 for ENOENT; a file that is there but cannot be loaded gives the errno dlopen left behind
// (EACCES for an unreadable file, ENOENT for a missing dependency), or ENOEXEC when it left none
// (not a shared object, wrong architecture, unresolved symbol).
void* OpenLibrary(const std::string& fullPath, int& errorCode) {
    struct stat info {};
    // stat runs first, so a missing or unreachable file is told apart from one that dlopen
    // rejects, and the errno of stat is the number reported.
    if (::stat(fullPath.c_str(), &info) != 0) {
        errorCode = errno;
        return nullptr;
    }
    // errno is cleared so that a value left over from earlier calls is not taken for dlopen's.
    errno = 0;
    // RTLD_LOCAL keeps libvlc's symbols out of the global scope; its plugins link libvlccore
    // themselves and do not need them. RTLD_NOW refuses a broken library here, not mid-call.
    void* module = ::dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // errorCode is written only on failure. On success it keeps the value it came in with.
    if (module == nullptr) errorCode = errno != 0 ? errno : ENOEXEC;
    return module;
}

}  // namespace

// These read State() and never load anything. Before LoadLibvlc the module is null, both texts are
// empty and every slot is null.
void* LibvlcModule() { return State().Module; }
const std::string& LibvlcDirectory() { return State().Directory; }
const std::string& LibvlcLoadError() { return State().LoadError; }
const LibvlcFunctionTable& Libvlc() { return State().Functions; }
const LibvlcLaterFunctions& LibvlcLater() { return State().Later; }

void LoadLibvlc(const std::string& programDirectory) {
    LoaderState& state = State();
    // A held module makes the call return at once, keeping the first load and its error text, even
    // a text naming a missing function.
    if (state.Module != nullptr) return;
    // Cleared first, so the text from a failed earlier attempt does not outlive this one.
    state.LoadError.clear();

    int errorCode = 0;
    // An empty programDirectory means the running program's own directory. A given one is made
    // absolute against the directory that is current now, before the guard changes it, and always
    // ends with '/'.
    state.Directory =
        programDirectory.empty()
            ? ProgramDirectory(errorCode)
            : WithTrailingSeparator(std::filesystem::absolute(programDirectory).string());
    // Without a directory the file name alone would make dlopen search the system paths,
    // which is exactly what we must not do.
    if (state.Directory.empty()) {
        // errorCode here is the read_symlink error number from ProgramDirectory.
        SetLoadFailure(errorCode);
        return;
    }

    // The inner block ends the guard's life right after dlopen. The previous current directory is
    // therefore back before the check below, on both outcomes.
    void* module = nullptr;
    {
        // libvlc is loaded with the Program directory current, as its dependencies expect.
        CurrentDirectoryGuard guard(state.Directory);
        // The full path contains a '/', so dlopen takes it as a path name and does not search the
        // system directories.
        module = OpenLibrary(state.Directory + LibvlcFileName, errorCode);
    }
    // errorCode now holds the errno of stat or of dlopen, or ENOEXEC, as OpenLibrary chose.
    if (module == nullptr) {
        SetLoadFailure(errorCode);
        return;
    }
    // The handle is kept from here on even if a name below is missing, which is what makes later
    // LoadLibvlc calls return at once.
    state.Module = module;

    // Resolution stops at the first miss, and LoadError names that function. The slots after it
    // are not touched, so after a fresh start or ForgetLibvlc they stay null.
    for (const LibvlcTableEntry& entry : TableEntries(state.Functions)) {
        if (!ResolveLibvlcFunction(entry.Slot, entry.Name)) break;
    }
    // Looked up quietly: a miss is no load error.
    LibvlcSlot(state.Later.libvlc_log_set).Store(::dlsym(module, "libvlc_log_set"));
    LibvlcSlot(state.Later.libvlc_log_unset).Store(::dlsym(module, "libvlc_log_unset"));
    LibvlcSlot(state.Later.libvlc_log_get_object).Store(::dlsym(module, "libvlc_log_get_object"));
    // These lookups run even when the table stopped early. dlsym on the held handle searches
    // libvlc and the libraries it pulled in.
    LibvlcSlot(state.Later.libvlc_media_tracks_get)
        .Store(::dlsym(module, "libvlc_media_tracks_get"));
    LibvlcSlot(state.Later.libvlc_media_tracks_release)
        .Store(::dlsym(module, "libvlc_media_tracks_release"));
}

// Also usable for single slots outside LoadLibvlc. Each miss overwrites LoadError, so after
// several misses only the last name is reported, and a hit leaves an earlier error text in place.
bool ResolveLibvlcFunction(LibvlcSlot slot, const char* name) {
    // With no library, dlsym(nullptr, ...) would search the global scope instead.
    void* address = State().Module != nullptr ? ::dlsym(State().Module, name) : nullptr;
    // The slot is written even on a miss, so a failed lookup nulls any address it held before.
    slot.Store(address);
    if (address == nullptr) {
        // For example, a missing libvlc_new gives: Procedure "libvlc_new" not found!
        State().LoadError = std::string("Procedure \"") + name + "\" not found!";
        return false;
    }
    return true;
}

// The names come from the same list the loader walks, so index i here and index i in
// LibvlcFunctionAddress are the same function.
std::array<const char*, LibvlcFunctionCount> LibvlcFunctionNames() {
    std::array<const char*, LibvlcFunctionCount> names{};
    const auto entries = TableEntries(State().Functions);
    // Only the names are copied. The slot references built alongside them are dropped when entries
    // goes out of scope.
    for (std::size_t i = 0; i < entries.size(); ++i) names[i] = entries[i].Name;
    return names;
}

// Reads through the slot's own load function, so typed and untyped members both come back as
// void*. Index 0 is libvlc_errmsg, and an index equal to LibvlcFunctionCount throws.
void* LibvlcFunctionAddress(std::size_t index) {
    if (index >= LibvlcFunctionCount)
        throw std::out_of_range("libvlc function index " + std::to_string(index) +
                                " is past the table of " + std::to_string(LibvlcFunctionCount));
    return TableEntries(State().Functions)[index].Slot.Address();
}

void ForgetLibvlc() {
    LoaderState& state = State();
    // The handle is dropped without dlclose, so the library stays mapped and a later LoadLibvlc
    // calls dlopen again.
    state.Module = nullptr;
    state.Directory.clear();
    state.LoadError.clear();
    // Assigning value-initialised tables sets every slot, typed or untyped, back to null in one
    // step.
    state.Functions = LibvlcFunctionTable{};
    state.Later = LibvlcLaterFunctions{};
}

}  // namespace playback
