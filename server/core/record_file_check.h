#pragma once
// The start-up check of the record files' password.

namespace hall {

// A record file that is there but does not open with [config] dbpass (a
// wrong or missing password, a damaged file) would only show as an empty
// product list or failing song applications. Names each such file once, in
// a message box and on stderr; start-up then goes on as before.
void report_record_files_that_do_not_open();

}  // namespace hall
