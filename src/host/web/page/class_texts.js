// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The class's texts file as this browser keeps it and the program reads it:
// /class/texts.txt in the program's file system, checked by the program as
// check-texts checks a file.
import { bytesOf } from './bytes.js';

export const kTextsKey = 'quorvane-texts';
const kTextsFolder = '/class';
const kTextsFile = '/class/texts.txt';

/** @param {Uint8Array} bytes */
export function putTextsFile(bytes) {
  if (!Module.FS.analyzePath(kTextsFolder).exists) {
    Module.FS.mkdir(kTextsFolder);
  }
  Module.FS.writeFile(kTextsFile, bytes);
}

// What check-texts says of the file put there, under the name given.
/** @param {string} name */
export function checkedTexts(name) {
  return /** @type {string} */ (Module.ccall('qv_check_texts', 'string', ['string'], [name]));
}

/**
 * {name, bytes}, or null. An earlier page kept the text itself.
 * @param {import('./storage.js').PageStorage} storage
 * @returns {{name: string, bytes: Uint8Array} | null}
 */
export function storedTexts(storage) {
  const value = storage.stored(kTextsKey);
  if (value === null) {
    return null;
  }
  try {
    const texts = JSON.parse(value);
    if (typeof texts.name === 'string' && typeof texts.bytes === 'string') {
      return { name: texts.name, bytes: bytesOf(texts.bytes) };
    }
  } catch (error) {
    // the text itself
  }
  return { name: 'texts.txt', bytes: new TextEncoder().encode(value) };
}
