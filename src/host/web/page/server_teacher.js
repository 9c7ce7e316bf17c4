// SPDX-License-Identifier: GPL-3.0-or-later
// @ts-check
// The class server's teacher's page (/teacher): the teacher's view of the
// server's folder, opened with the key that the page's address carries
// after its "#". The key leaves the address once read (a projector or a
// synced history would show it) and is kept for this tab's session only.
import { byId, made } from './elements.js';
import { ServerFiles } from './server_files.js';
import { teachersView } from './teacher_view.js';

const kKeyKey = 'quorvane-teacher-key';

// The key of the address, else the one this tab kept; '' when neither.
function teachersKey() {
  const inAddress = decodeURIComponent(location.hash.slice(1));
  let key = inAddress;
  try {
    if (inAddress !== '') {
      sessionStorage.setItem(kKeyKey, inAddress);
    } else {
      key = sessionStorage.getItem(kKeyKey) || '';
    }
  } catch (error) {
    // a tab that keeps nothing keeps the key in the address
    return key;
  }
  if (inAddress !== '') {
    history.replaceState(null, '', location.pathname + location.search);
  }
  return key;
}

const key = teachersKey();
const files = new ServerFiles(key, {
  refused: () => {
    byId('teacher-content').hidden = true;
    byId('pages-line').hidden = true;
    byId('refused').hidden = false;
    try {
      sessionStorage.removeItem(kKeyKey);
    } catch (error) {
      // nothing was kept
    }
  },
  away: (away) => { byId('away').hidden = !away; },
  trouble: (lines) => {
    byId('trouble-lines').replaceChildren(...lines.map((line) => made('li', {}, line)));
    byId('trouble').hidden = lines.length === 0;
  },
  pages: (count) => { byId('pages').textContent = count; },
});
teachersView(byId('teacher'), files).open();
