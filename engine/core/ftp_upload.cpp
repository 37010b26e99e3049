/*
 * Sends one local file to an FTP server on a thread of its own and reports the result to a window.
 * StartFtpUpload packs its arguments into a heap job; the thread runs RunFtpUpload on it and then
 * FinishFtpUpload, which posts the job or deletes it. The job has one owner at a time: the starter
 * until the thread exists, then the worker, then the window that took the message.
 */
#include "engine/core/ftp_upload.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/ini.h"
#include "platform/window_registry.h"

namespace {

// The terminating zero must fit too, so a 64-byte field takes at most 63 bytes. A zero inside the
// text is refused, because the field is read back as a C string and would end there.
bool CopyField(char* field, size_t size, std::string_view text) {
  if (text.size() + 1 > size || text.find('\0') != std::string_view::npos) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = 0;
  return true;
}

// Each part of the remote path escaped for the URL, the "/"s kept.
std::string EscapePath(CURL* curl, const std::string& path) {
  std::string out;
  size_t from = 0;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    // Splitting at the slashes comes first because curl_easy_escape would turn them into %2F; "a
    // b/c" becomes "a%20b/c".
    if (char* e = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()))) {
      out += e;
      curl_free(e);
    }
    if (slash == std::string::npos) break;
    out += '/';
    from = slash + 1;
  }
  return out;
}

// libcurl calls this for each piece of the upload; the 0 that fread gives at the end of the file
// ends the transfer.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

bool FillFtpUploadJob(FtpUploadJob& job, std::string_view localPath, std::string_view host,
                      std::string_view remoteFolder, std::string_view remoteName, std::string_view user,
                      std::string_view password, uint32_t window, uint32_t message) {
  std::memset(&job, 0, sizeof(job));
  job.window = window;
  job.message = message;
  return CopyField(job.host, sizeof(job.host), host) &&
         CopyField(job.remoteFolder, sizeof(job.remoteFolder), remoteFolder) &&
         CopyField(job.remoteName, sizeof(job.remoteName), remoteName) &&
         CopyField(job.localPath, sizeof(job.localPath), localPath) &&
         CopyField(job.user, sizeof(job.user), user) && CopyField(job.password, sizeof(job.password), password);
}

int RunFtpUpload(FtpUploadJob& job, int port) {
  // A function-local static is initialised once even when several uploads start together; the
  // later threads wait for it.
  static CurlGlobal global;
  int result = 0;
  FILE* file = std::fopen(plat::ResolveProgramPath(job.localPath).c_str(), "rb");
  CURL* curl = file ? curl_easy_init() : nullptr;
  if (curl) {
    // The remote path is the folder followed directly by the name.
    std::string remote = std::string(job.remoteFolder) + job.remoteName;
    // This must run before EscapePath, which splits at "/" only and would escape a backslash as
    // part of a name.
    for (char& c : remote)
      if (c == '\\') c = '/';
    std::string url = "ftp://" + std::string(job.host) + ":" + std::to_string(port) + "/" +
                      EscapePath(curl, remote);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active mode
    // Keeps libcurl from using signals for its timeouts, which do not suit a transfer on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // There is no limit on the total time; a transfer is given up only after 60 seconds below 1
    // byte per second.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (job.user[0]) {
      curl_easy_setopt(curl, CURLOPT_USERNAME, job.user);
      curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password);
    }
    result = curl_easy_perform(curl) == CURLE_OK ? 1 : 0;
    curl_easy_cleanup(curl);
  }
  if (file) std::fclose(file);
  job.done = 1;
  return result;
}

void FinishFtpUpload(FtpUploadJob* job, int result) {
  if (job->window && plat::PostMessage(job->window, job->message, reinterpret_cast<intptr_t>(job), result,
                                       &plat::DisposeOwned<FtpUploadJob>))
    return;  // the window owns the job now
  delete job;
}

bool StartFtpUpload(std::string_view localPath, std::string_view host, std::string_view remoteFolder,
                    std::string_view remoteName, std::string_view user, std::string_view password,
                    uint32_t window, uint32_t message) {
  auto job = std::make_unique<FtpUploadJob>();
  if (!FillFtpUploadJob(*job, localPath, host, remoteFolder, remoteName, user, password, window, message))
    return false;
  try {
    // The thread gets a bare pointer while the unique_ptr still owns the job, so the job is freed
    // here if the thread cannot start.
    std::thread([j = job.get()] { FinishFtpUpload(j, RunFtpUpload(*j)); }).detach();
  } catch (...) {
    return false;
  }
  // The worker may have deleted the job by now; release only forgets the pointer and does not
  // touch the job.
  job.release();
  return true;
}
