// `vemra --check`: app.txt read from where the run reads it, through the run's reader, with no
// terminal and no tones; each line the run would not list as meant is named on standard output.
#pragma once

namespace vemra::app {

// The status: 0 when every line reads as written, 1 when a line does not, 2 when the file cannot
// be read (the reason on standard error).
int checkAppointmentFileCommand();

}  // namespace vemra::app
