// The error texts the extension itself gives a page, in the layout of the native side's
// (one line, "result" first, a blank after each colon and comma).
"use strict";

var tarnAnswers = Object.freeze({
  launchFailed: "Error launching native signing process",
  readFailed: "Error reading message from standard output of native signing process",

  errorText(message) {
    return '{"result": "error", "error_code": 100, "error_message": "' + message + '"}';
  },
});
