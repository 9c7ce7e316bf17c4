// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The program's WebAssembly or JavaScript, gzipped in base64 by
// tools/make_page.js in the page's block of that id, as it streams out
// unpacked; a browser without DecompressionStream unpacks it at once with the
// inflater the page carries as text (the block "inflater", tiny-inflate's
// module), which runs only then. A browser that cannot unpack it rejects the
// promise.
import { bytesOf } from './bytes.js';

/**
 * @param {string} id
 * @param {string} type the answer's Content-Type
 * @returns {Promise<Response>}
 */
export function unpacked(id, type) {
  return new Promise((resolve) => {
    const text = /** @type {HTMLElement} */ (document.getElementById(id)).textContent || '';
    const gzipped = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : bytesOf(atob(text));
    const bytes = window.DecompressionStream
      ? new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip')) : ungzipped(gzipped);
    resolve(new Response(bytes, { headers: { 'Content-Type': type } }));
  });
}

// What a gzip file holds (RFC 1952): its header, with the fields its flags
// announce, then the deflated bytes, their CRC-32 and their size.
/**
 * @param {Uint8Array} gzipped
 * @returns {Uint8Array<ArrayBuffer>}
 */
function ungzipped(gzipped) {
  if (gzipped[0] !== 0x1f || gzipped[1] !== 0x8b || gzipped[2] !== 8) {
    throw new Error('the program is not gzipped');
  }
  const flags = gzipped[3];
  let at = 10;
  if (flags & 4) {
    at += 2 + (gzipped[at] | (gzipped[at + 1] << 8));
  }
  for (const textFlag of [8, 16]) {
    if (flags & textFlag) {
      at = gzipped.indexOf(0, at) + 1;
    }
  }
  if (flags & 2) {
    at += 2;
  }
  const end = gzipped.length - 8;
  const size = new DataView(gzipped.buffer, gzipped.byteOffset + end + 4, 4).getUint32(0, true);
  return inflater()(gzipped.subarray(at, end), new Uint8Array(size));
}

// tiny-inflate's module, run once from its block: it sets module.exports to
// its inflate(deflated, unpacked), which fills unpacked.
function inflater() {
  if (!window.tinyInflate) {
    const text = (/** @type {HTMLElement} */ (document.getElementById('inflater'))).textContent || '';
    runScript('window.tinyInflate = (function (module) {\n' + text + '\nreturn module.exports;\n})({ exports: {} });');
  }
  return /** @type {(deflated: Uint8Array, unpacked: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>} */ (
    window.tinyInflate);
}

/** @param {string} text */
export function runScript(text) {
  const script = document.createElement('script');
  script.textContent = text;
  document.body.appendChild(script);
}
