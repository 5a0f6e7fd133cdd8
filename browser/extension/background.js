// Relays the requests of pages (through the content script) to the native program, with the
// page's address as the browser reports it for the sender. The native program decides with
// the allow-list; nothing here judges addresses.
"use strict";

if (typeof importScripts === "function" && typeof tarnAnswers === "undefined") {
  importScripts("answers.js", "nativeconnection.js");
}

const tarnRuntime = (globalThis.browser ?? globalThis.chrome).runtime;
const tarnConnection = new TarnNativeConnection(tarnRuntime, "tarn.signing");

tarnRuntime.onMessage.addListener((message, sender, sendResponse) => {
  if (sender.id !== tarnRuntime.id || !sender.tab || !message || typeof message.text !== "string") {
    return false;
  }
  // The address of the frame that sent the message, as the browser knows it.
  const url = typeof sender.url === "string" ? sender.url : "";
  tarnConnection.request(url, message.text).then(sendResponse);
  return true;
});
