/*
 * Mounts a location through GIO and blocks until the outcome is known, so that callers get a plain
 * status. mountLocation checks the scheme, starts the asynchronous mount and runs a private main
 * context until mounted sets done. Meanwhile askPassword answers the requests for credentials that
 * arrive. The callbacks share one MountRun on mountLocation's stack, which stays valid because the
 * function does not return before the final callback.
 */
#include "qv/workspace/Workspace.h"

#include <gio/gio.h>

#include <algorithm>

namespace qv::workspace {

// The match is exact, so case counts: "SMB" does not match "smb". The array ends with a null
// pointer and belongs to GIO, so it is not freed.
bool canMountScheme(const std::string& scheme) {
    const gchar* const* schemes = g_vfs_get_supported_uri_schemes(g_vfs_get_default());
    for (; schemes && *schemes; ++schemes)
        if (scheme == *schemes) return true;
    return false;
}

namespace {

// The state of one mount. The prompt is borrowed from the caller; status and error have meaning
// once done is true.
struct MountRun {
    std::string name;
    std::string password;
    const CredentialsPrompt* prompt = nullptr;
    int asked = 0;
    bool done = false;
    int status = kMountFailed;
    std::string error;
};

void askPassword(GMountOperation* op, const gchar* message, const gchar* defaultUser, const gchar*,
                 GAskPasswordFlags flags, gpointer data) {
    auto* run = static_cast<MountRun*>(data);
    // A name from the caller wins over the user GIO suggests.
    std::string name = run->name.empty() && defaultUser ? defaultUser : run->name;
    std::string password = run->password;
    // The caller's credentials are used once, without prompting. With the name "ann", the first
    // request finds asked at 0 and is answered directly; a second finds 1 and goes to the prompt.
    // Without a name even the first request prompts.
    const bool given = run->asked++ == 0 && !run->name.empty();
    if (!given) {
        if (!run->prompt || !*run->prompt || !(*run->prompt)(message ? message : "", &name, &password)) {
            g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
            return;
        }
    }
    // Only what the flags ask for is set. The prompt has no field for a domain, so that one is
    // answered with an empty string.
    if (flags & G_ASK_PASSWORD_NEED_USERNAME) g_mount_operation_set_username(op, name.c_str());
    if (flags & G_ASK_PASSWORD_NEED_PASSWORD) g_mount_operation_set_password(op, password.c_str());
    if (flags & G_ASK_PASSWORD_NEED_DOMAIN) g_mount_operation_set_domain(op, "");
    g_mount_operation_set_password_save(op, G_PASSWORD_SAVE_NEVER);
    // The copies of the password this side held go as soon as GIO has it.
    std::fill(password.begin(), password.end(), '\0');
    g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
}

void mounted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* run = static_cast<MountRun*>(data);
    GError* error = nullptr;
    if (g_file_mount_enclosing_volume_finish(G_FILE(source), result, &error)) {
        run->status = kMountDone;
    } else {
        // Reported apart from other errors because mountLocation still looks up the local path in
        // this case.
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED))
            run->status = kMountAlreadyMounted;
        else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                 g_error_matches(error, G_IO_ERROR, G_IO_ERROR_FAILED_HANDLED))
            run->status = kMountCancelled;
        else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                 g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND) ||
                 g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
                 g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED))
            run->status = kMountNotResponding;
        else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
            run->status = kMountNotSupported;
        else
            run->status = kMountFailed;
        run->error = error->message ? error->message : "";
        g_error_free(error);
    }
    // Set last, on success and failure alike: it ends the loop in mountLocation.
    run->done = true;
}

} // namespace

int mountLocation(const std::string& uri, const std::string& name, const std::string& password,
                  const CredentialsPrompt& prompt, std::string* localPath, std::string* error) {
    if (localPath) localPath->clear();
    const std::string::size_type colon = uri.find("://");
    if (colon == std::string::npos || colon == 0) {
        if (error) *error = "The address has no scheme.";
        return kMountFailed;
    }
    if (!canMountScheme(uri.substr(0, colon))) {
        if (error) *error = "The desktop has no support for " + uri.substr(0, colon) + " addresses.";
        return kMountNotSupported;
    }
    MountRun run{name, password, &prompt};
    // A context of its own: the answer arrives here, whatever loop the caller runs.
    GMainContext* context = g_main_context_new();
    // Must come before the mount starts: GIO delivers the result to the context that is the
    // thread's default at that moment, and the loop below turns only this one.
    g_main_context_push_thread_default(context);
    GFile* file = g_file_new_for_uri(uri.c_str());
    GMountOperation* op = g_mount_operation_new();
    g_signal_connect(op, "ask-password", G_CALLBACK(askPassword), &run);
    g_file_mount_enclosing_volume(file, G_MOUNT_MOUNT_NONE, op, nullptr, mounted, &run);
    // TRUE makes each turn sleep until there is something to dispatch. The prompt is called from
    // within this loop, on the caller's thread.
    while (!run.done)
        g_main_context_iteration(context, TRUE);
    std::fill(run.password.begin(), run.password.end(), '\0');
    if ((run.status == kMountDone || run.status == kMountAlreadyMounted) && localPath) {
        // Null when the location has no local path; localPath then stays empty though the status
        // reports a mount.
        if (gchar* path = g_file_get_path(file)) {
            *localPath = path;
            g_free(path);
        }
    }
    g_object_unref(op);
    g_object_unref(file);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    // Empty after a fresh mount, but an already mounted location carries GIO's message here, so
    // the status decides, not the text.
    if (error) *error = run.error;
    return run.status;
}

} // namespace qv::workspace
