// The demo page: signs an XML file the user picks with the certificate the user details
// select, through the tarn-signing extension's page API (tarnSigning.processMessage).
"use strict";

const $ = (id) => document.getElementById(id);
const demo = { answer: null, signedXml: null, presets: [] };
window.tarnDemo = demo;

function setStatus(text, isError) {
  $("status").textContent = text;
  $("status").classList.toggle("error", Boolean(isError));
}

function base64FromBytes(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function bytesFromBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function showResult(title, ok, facts) {
  const section = $("result");
  section.hidden = false;
  section.className = ok ? "ok" : "error";
  $("result-title").textContent = title;
  const list = $("certificate");
  list.replaceChildren();
  for (const [term, value] of facts) {
    const dt = document.createElement("dt");
    dt.textContent = term;
    const dd = document.createElement("dd");
    dd.textContent = value;
    list.append(dt, dd);
  }
}

async function loadPresets() {
  try {
    const response = await fetch("user-details.json");
    if (!response.ok) return;
    demo.presets = await response.json();
  } catch (error) {
    return;
  }
  for (const [index, preset] of demo.presets.entries()) {
    const option = document.createElement("option");
    option.value = String(index);
    option.textContent = preset.label || preset.name;
    $("preset").append(option);
  }
  if (demo.presets.length > 0) {
    $("preset").value = "0";
    applyPreset();
  }
}

function applyPreset() {
  const preset = demo.presets[Number($("preset").value)];
  if ($("preset").value === "" || !preset) return;
  $("name").value = preset.name;
  $("email").value = preset.email;
  $("abn").value = preset.abn;
  $("aki").value = preset.aki;
}

async function checkExtension() {
  if (typeof window.tarnSigning === "undefined") {
    setStatus("The tarn-signing extension is not installed in this browser.", true);
    return;
  }
  const answer = JSON.parse(await tarnSigning.processMessage('{"type":"version"}'));
  if (answer.result === "ok") {
    setStatus(`Signing host ${answer.version} on ${answer.os}`);
    $("sign").disabled = false;
  } else {
    setStatus(`The signing host is not available: ${answer.error_message} (${answer.error_code})`, true);
  }
}

async function sign(event) {
  event.preventDefault();
  const file = $("document").files[0];
  if (!file) return;
  $("sign").disabled = true;
  $("download").hidden = true;
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const request = {
      type: "sign",
      signature_algorithm: $("algorithm").value,
      user_details: {
        name: $("name").value,
        email: $("email").value,
        abn: $("abn").value.replace(/\s+/g, ""),
        aki: [$("aki").value.replace(/:/g, "").toLowerCase()],
      },
      xml_data: [{ id: file.name, data: base64FromBytes(bytes) }],
    };
    demo.answer = await tarnSigning.processMessage(JSON.stringify(request));
    const answer = JSON.parse(demo.answer);
    if (answer.result !== "ok") {
      showResult("Not signed", false, [
        ["Error", `${answer.error_code}`],
        ["Message", answer.error_message],
      ]);
      return;
    }
    const signed = bytesFromBase64(answer.signed_data[0].data);
    demo.signedXml = new TextDecoder().decode(signed);
    showResult(`Signed ${file.name}`, true, [
      ["Certificate serial", answer.cert_serial],
      ["Issuer", answer.cert_issuer],
      ["Expires", answer.cert_expiry],
      ["Signed document", `${signed.length} bytes, 2 signatures`],
    ]);
    const link = $("download");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([signed], { type: "application/xml" }));
    link.download = file.name.replace(/\.xml$/i, "") + ".signed.xml";
    link.hidden = false;
  } finally {
    $("sign").disabled = false;
  }
}

$("preset").addEventListener("change", applyPreset);
$("document").addEventListener("change", () => {
  const file = $("document").files[0];
  $("document-facts").textContent = file ? `${file.name}, ${file.size} bytes` : "";
});
$("sign-form").addEventListener("submit", sign);
loadPresets();
checkExtension();
