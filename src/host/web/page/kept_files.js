// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The score files this browser keeps, as this page writes them: {saved,
// bytes} (and where an imported file came from) under "quorvane:" and the
// name. Another copy or version of the page opened from disk shares the
// storage; an entry of that prefix that is not such a file is named apart.
import { binaryText, bytesOf } from './bytes.js';

export const kStorePrefix = 'quorvane:';

// A score file's name as the page keeps and imports it: no folder, no
// control character, .QV7 in any case.
const kScoreFileName = /^[^/\x00-\x1f\x7f]*\.QV7$/i;

/** @param {string} name */
export function isScoreFileName(name) {
  return kScoreFileName.test(name);
}

/**
 * @typedef {import('./storage.js').PageStorage} PageStorage
 * @typedef {import('./bytes.js').Bytes} Bytes
 * @typedef {{name: string, bytes: Bytes, from: string}} KeptFile
 */

/**
 * False when the storage did not keep it.
 * @param {PageStorage} storage
 * @param {string} name
 * @param {Uint8Array} bytes
 * @param {string} [from] where an imported file came from
 */
export function keepEntry(storage, name, bytes, from) {
  /** @type {{saved: string, bytes: string, from?: string}} */
  const entry = { saved: new Date().toISOString(), bytes: binaryText(bytes) };
  if (from) {
    entry.from = from;
  }
  return storage.store(kStorePrefix + name, JSON.stringify(entry));
}

/**
 * The file under a key, or null when the page did not write it.
 * @param {PageStorage} storage
 * @param {string} key
 * @returns {KeptFile | null}
 */
export function keptFile(storage, key) {
  const name = key.slice(kStorePrefix.length);
  if (!key.startsWith(kStorePrefix) || !isScoreFileName(name)) {
    return null;
  }
  try {
    const entry = JSON.parse(/** @type {string} */ (storage.stored(key)));
    if (typeof entry.bytes === 'string' && /^[\x00-\xff]*$/.test(entry.bytes)) {
      return { name: name, bytes: bytesOf(entry.bytes), from: typeof entry.from === 'string' ? entry.from : '' };
    }
  } catch (error) {
    // not the page's entry
  }
  return null;
}

/**
 * The page's files, by name, and the keys of the prefix that are not its.
 * @param {PageStorage} storage
 */
export function keptFiles(storage) {
  /** @type {{files: KeptFile[], foreign: string[]}} */
  const kept = { files: [], foreign: [] };
  storage.keys().filter((key) => key.startsWith(kStorePrefix)).sort().forEach((key) => {
    const file = keptFile(storage, key);
    if (file) {
      kept.files.push(file);
    } else {
      kept.foreign.push(key);
    }
  });
  return kept;
}

/**
 * What the browser keeps under a score file's name, for the lesson's choice
 * of a name that replaces no other student's file: null when nothing, no
 * bytes when an entry the page did not write holds the name.
 * @param {PageStorage} storage
 * @param {string} name
 */
export function keptFileBytes(storage, name) {
  if (storage.stored(kStorePrefix + name) === null) {
    return null;
  }
  const file = keptFile(storage, kStorePrefix + name);
  return file ? file.bytes : new Uint8Array(0);
}
