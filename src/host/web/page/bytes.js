// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// A score file's bytes as the browser's storage keeps them: one character
// of code 0 to 255 a byte.

/** @typedef {Uint8Array<ArrayBuffer>} Bytes bytes of memory of their own */

/** @param {Uint8Array} bytes */
export function binaryText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i++) {
    text += String.fromCharCode(bytes[i]);
  }
  return text;
}

/**
 * @param {string} text
 * @returns {Uint8Array<ArrayBuffer>}
 */
export function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    bytes[i] = text.charCodeAt(i);
  }
  return bytes;
}
