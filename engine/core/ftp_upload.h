#pragma once
// A background upload of one file by FTP (port 21, binary, active mode).
// The worker posts (message, job address, result) to the job's window when
// it has one and a window there takes the job (it frees it then); otherwise
// the worker frees the job.
#include <cstdint>
#include <string_view>

struct FtpUploadJob {
  uint32_t window;   // window to notify, or 0
  uint32_t message;  // window message number
  uint32_t reserved;
  uint32_t done;     // 1 once the upload has ended
  char host[64];
  char remoteFolder[260];
  char remoteName[260];
  char localPath[260];  // program path
  char user[32];
  char password[32];
};

// Fills a zeroed job; false when a text does not fit its field with its
// terminating zero (nothing would be uploaded then).
bool FillFtpUploadJob(FtpUploadJob& job, std::string_view localPath, std::string_view host,
                      std::string_view remoteFolder, std::string_view remoteName, std::string_view user,
                      std::string_view password, uint32_t window, uint32_t message);

// Starts the upload on a thread of its own and returns at once; false when
// the job could not be made or the thread not started.
bool StartFtpUpload(std::string_view localPath, std::string_view host, std::string_view remoteFolder,
                    std::string_view remoteName, std::string_view user, std::string_view password,
                    uint32_t window, uint32_t message);

// The worker's transfer on the calling thread: 1 when the file was stored,
// else 0. Sets done. The port is 21 in the program.
int RunFtpUpload(FtpUploadJob& job, int port = 21);

// Hands the finished job to its window (or frees it): the worker's last step.
void FinishFtpUpload(FtpUploadJob* job, int result);
