// Carries requests of the page's tarnSigning API (page.js) to the background script and
// the answers back. Only messages the page posts to its own window count.
"use strict";

(() => {
  const runtime = (globalThis.browser ?? globalThis.chrome).runtime;
  const channel = "tarn-signing";

  const answer = (id, text) => window.postMessage({ channel, kind: "answer", id, text }, "*");

  window.addEventListener("message", (event) => {
    const data = event.data;
    if (event.source !== window || !data || data.channel !== channel || data.kind !== "request") {
      return;
    }
    if (typeof data.text !== "string") return;
    let sent;
    try {
      sent = runtime.sendMessage({ text: data.text });
    } catch (error) {
      sent = Promise.reject(error);
    }
    Promise.resolve(sent).then(
      (text) => answer(data.id, typeof text === "string" ? text : tarnAnswers.errorText(tarnAnswers.launchFailed)),
      () => answer(data.id, tarnAnswers.errorText(tarnAnswers.launchFailed)),
    );
  });
})();
