// The program's working folder in the browser's storage, and the files panel (placed before
// the generated module code, after page.js).
//
// Every tab of the page (and every copy of the single file opened from a disk) shares one
// store per origin. A tab stores only the files it has itself written, renamed or removed,
// one by one, never a copy of its whole folder, so it cannot delete or revert a file that
// another tab wrote; it tells the other tabs which files changed, and they read those from
// the store.
(function () {
  'use strict';
  const WORK = '/work';  // the program's working folder
  const $ = (id) => document.getElementById(id);
  const status = (text) => Module.hsStatus(text);

  // ---- The folder kept file by file ------------------------------------------------------

  const changedHere = new Set();  // paths written, renamed or removed here, not yet stored
  const known = new Set();        // paths this tab has seen in the store
  let quiet = 0;                  // > 0 while the tab copies files in from the store
  let scheduled = false, stores = 0;
  let channel = null;
  try {
    channel = new BroadcastChannel('hardspheres-files');
  } catch (e) {
    channel = null;  // tabs then see each other's files when they next look (focus, panel)
  }

  function absolute(path) {
    return PATH.normalize(path.charAt(0) === '/' ? path : FS.cwd() + '/' + path);
  }
  function inFolder(path) {
    return path.startsWith(WORK + '/') && path.indexOf('/', WORK.length + 1) < 0;
  }
  function localStat(path) {
    try {
      const stat = FS.stat(path);
      return FS.isFile(stat.mode) ? stat : null;
    } catch (e) {
      return null;
    }
  }

  // One store or refresh at a time, so that a refresh always looks at the store after this
  // tab's own stores, never at a view from before one of them.
  let running = null;  // 'store' or 'refresh' while one is under way
  let refreshWanted = false;
  let refreshed = [];  // resolvers of the refreshes asked for
  let flushed = [];    // callbacks of the flushes asked for (the program's fsync)
  function next() {
    if (running) return;
    if (changedHere.size === 0 && flushed.length > 0) {
      const done = flushed;
      flushed = [];
      for (const callback of done) callback(storeError);
    }
    if ((!scheduled || flushed.length > 0) && changedHere.size > 0) {
      running = 'store';
      store(() => {
        running = null;
        next();
      });
    } else if (refreshWanted) {
      refreshWanted = false;
      const done = refreshed;
      refreshed = [];
      running = 'refresh';
      refreshFolder(() => {
        running = null;
        for (const resolve of done) resolve();
        panelChanged();
        next();
      });
    }
  }

  function noteChange(path) {
    if (quiet > 0) return;
    const full = absolute(path);
    if (!inFolder(full)) return;
    changedHere.add(full);
    if (scheduled) return;
    // The program runs on until it next yields: the store starts once the save is complete
    // (a replaced file is written under another name and then renamed).
    scheduled = true;
    setTimeout(() => {
      scheduled = false;
      next();
    }, 0);
  }

  function database(done) {
    IDBFS.getDB(WORK, done);
  }

  // Puts each changed file into the store, or takes it out when it is gone here; then tells
  // the other tabs.
  let storeError = null;  // of the last store, for the flushes waiting for it
  function store(done) {
    const paths = Array.from(changedHere);
    changedHere.clear();
    const finish = (error) => {
      storeError = error || null;
      if (error) {
        status('Could not keep the files in this browser');
      } else {
        ++stores;
        if (channel) channel.postMessage({ changed: paths });
      }
      panelChanged();
      done();
    };
    database((error, db) => {
      if (error) return finish(error);
      let transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return finish(e);
      }
      const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      for (const path of paths) {
        if (localStat(path)) {
          IDBFS.loadLocalEntry(path, (e, entry) => {
            if (!e) files.put(entry, path);
          });
          known.add(path);
        } else {
          files.delete(path);
          known.delete(path);
        }
      }
      transaction.oncomplete = () => finish(null);
      transaction.onabort = () => finish(transaction.error || 'aborted');
    });
  }

  // Brings the folder up to the store: files that another tab wrote or removed since this one
  // last looked. A file changed here and not yet stored is left as it is; a file here that the
  // store never had (its store failed) is stored again.
  function refreshFolder(done) {
    database((error, db) => {
      if (error) return done();
      const stamps = new Map();
      let transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
      } catch (e) {
        return done();
      }
      const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      files.index('timestamp').openKeyCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (cursor) {
          stamps.set(cursor.primaryKey, cursor.key.getTime());
          cursor.continue();
          return;
        }
        stamps.forEach((stamp, path) => {
          // A name beginning with a point is another tab's save under way (or one left by a
          // tab that closed in the middle, which the program removes when it next saves).
          if (!inFolder(path) || changedHere.has(path) || path.charAt(WORK.length + 1) === '.') return;
          const here = localStat(path);
          if (here && here.mtime.getTime() === stamp) return;
          files.get(path).onsuccess = (e) => {
            const entry = e.target.result;
            if (!entry || !FS.isFile(entry.mode) || changedHere.has(path)) return;
            ++quiet;
            try {
              IDBFS.storeLocalEntry(path, entry, () => {});
            } finally {
              --quiet;
            }
            known.add(path);
          };
        });
      };
      transaction.oncomplete = () => {
        for (const name of FS.readdir(WORK)) {
          const path = WORK + '/' + name;
          if (stamps.has(path) || changedHere.has(path) || !localStat(path)) continue;
          if (known.has(path)) {
            // Removed by another tab.
            ++quiet;
            try {
              FS.unlink(path);
            } finally {
              --quiet;
            }
            known.delete(path);
          } else {
            noteChange(path);
          }
        }
        done();
      };
      transaction.onabort = () => done();
    });
  }
  function refresh() {
    return new Promise((resolve) => {
      refreshed.push(resolve);
      refreshWanted = true;
      next();
    });
  }
  if (channel) channel.onmessage = () => refresh();
  window.addEventListener('focus', () => refresh());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') refresh();
  });

  /// Stores finished so far, and whether one is still to come (for tests).
  Module.hsStorage = () => ({ syncs: stores, busy: running === 'store' || scheduled || changedHere.size > 0 ||
                                               flushed.length > 0 });
  /// Reads what other tabs stored (for tests); resolves when done.
  Module.hsRefresh = () => refresh();

  function watchWrites() {
    const close = FS.close;
    FS.close = function (stream) {
      const wrote = (stream.flags & 3) !== 0;  // opened for writing
      const path = stream.path;
      const result = close.apply(this, arguments);
      if (wrote && path) noteChange(path);
      return result;
    };
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      noteChange(from);
      noteChange(to);
      return result;
    };
    const unlink = FS.unlink;
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      noteChange(path);
      return result;
    };
  }

  // What the program's fsync does (emscripten syncs the whole mount there, which would make the
  // store a copy of this tab's folder): stores what changed here, and returns once that is
  // kept, so a save is reported only after its file is in the store.
  function flushInsteadOfMirror() {
    const syncMount = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, callback) => {
      if (populate) return syncMount(mount, populate, callback);
      flushed.push(callback);
      setTimeout(next, 0);
    };
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    flushInsteadOfMirror();
    FS.mkdir(WORK);
    FS.mount(IDBFS, {}, WORK);
    FS.chdir(WORK);
    addRunDependency('storage');
    // Read once, into the empty folder; from then on only file by file.
    FS.syncfs(true, (error) => {
      if (error) status('This browser keeps no files: they are lost when the page closes');
      for (const name of FS.readdir(WORK)) {
        if (localStat(WORK + '/' + name)) known.add(WORK + '/' + name);
      }
      watchWrites();
      removeRunDependency('storage');
      panelChanged();
    });
  });

  // ---- Asking the program ----------------------------------------------------------------

  // Why the program cannot use an upload of that name and size; '' when it can.
  function uploadRefusal(name, size) {
    const bytes = new TextEncoder().encode(name);
    const room = Module._hs_name_buffer_size();
    if (bytes.length > room) return 'The file\'s name is too long.';
    HEAPU8.set(bytes, Module._hs_name_buffer());
    return UTF8ToString(Module._hs_upload_refusal(bytes.length, size));
  }
  let defaultConfig = null;
  function configName() {
    return UTF8ToString(Module._hs_config_name());
  }

  // ---- The files panel -------------------------------------------------------------------

  const panel = $('files-panel');
  const rows = $('file-rows');
  const message = $('files-message');
  const question = $('files-question');
  function tell(text) {
    message.textContent = text;
  }

  // Asks before a file is replaced or removed; resolves true for yes.
  let answer = null;
  function ask(text, yes) {
    if (answer) answer(false);
    $('question-text').textContent = text;
    $('question-yes').textContent = yes;
    question.hidden = false;
    $('question-yes').focus();
    return new Promise((resolve) => {
      answer = (value) => {
        answer = null;
        question.hidden = true;
        resolve(value);
      };
    });
  }
  $('question-yes').addEventListener('click', () => answer && answer(true));
  $('question-no').addEventListener('click', () => answer && answer(false));

  function sizeText(bytes) {
    return bytes < 10000 ? bytes + ' bytes' : (bytes / 1024).toFixed(1) + ' kB';
  }
  function dateText(date) {
    const two = (n) => String(n).padStart(2, '0');
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + ' ' +
           two(date.getHours()) + ':' + two(date.getMinutes()) + ':' + two(date.getSeconds());
  }

  function files() {
    let names = [];
    try {
      names = FS.readdir(WORK);
    } catch (e) {
      names = [];
    }
    return names.map((name) => ({ name, stat: localStat(WORK + '/' + name) }))
      .filter((f) => f.stat).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  function rowButton(text, label, action) {
    const b = document.createElement('button');
    b.textContent = text;
    b.setAttribute('aria-label', label);
    b.addEventListener('click', action);
    return b;
  }

  let shown = null;  // the list as last drawn: names, sizes and dates
  function panelChanged() {
    if (panel.hidden) return;
    const list = files();
    // Drawn anew only when something changed, so a button keeps its place and focus.
    const now = list.map((f) => f.name + '/' + f.stat.size + '/' + f.stat.mtime.getTime()).join('|');
    if (now === shown) return;
    shown = now;
    rows.textContent = '';
    const config = configName();
    for (const f of list) {
      const tr = document.createElement('tr');
      tr.dataset.name = f.name;
      for (const text of [f.name, sizeText(f.stat.size), dateText(f.stat.mtime)]) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.appendChild(td);
      }
      const actions = document.createElement('td');
      actions.appendChild(rowButton('Download', 'Download ' + f.name, () => downloadFile(f.name)));
      if (f.name !== config) {
        actions.appendChild(rowButton('Export', 'Export ' + f.name, () => exportFile(f.name)));
      }
      actions.appendChild(rowButton('Delete', 'Delete ' + f.name, () => deleteFile(f.name)));
      tr.appendChild(actions);
      rows.appendChild(tr);
    }
    $('files-empty').hidden = rows.children.length > 0;
  }
  Module.hsFilesChanged = panelChanged;

  function openPanel(open) {
    panel.hidden = !open;
    shown = null;
    $('files-open').setAttribute('aria-expanded', String(open));
    if (open) {
      tell('');
      panelChanged();
      refresh();
    } else if (answer) {
      answer(false);
    }
  }
  $('files-open').addEventListener('click', () => openPanel(panel.hidden));
  $('files-close').addEventListener('click', () => openPanel(false));

  function downloadFile(name) {
    const stat = localStat(WORK + '/' + name);
    if (!stat) return tell(name + ' is no longer in the folder.');
    Module.hsDownload(name, FS.readFile(WORK + '/' + name), 'application/octet-stream');
  }

  async function deleteFile(name) {
    if (!(await ask('Delete ' + name + '? It cannot be brought back.', 'Delete'))) return;
    try {
      FS.unlink(WORK + '/' + name);
      tell('Deleted ' + name + '.');
    } catch (e) {
      tell(name + ' is no longer in the folder.');
    }
    panelChanged();
  }

  $('restore-config').addEventListener('click', async () => {
    const name = configName();
    if (defaultConfig === null) defaultConfig = UTF8ToString(Module._hs_default_config());
    if (localStat(WORK + '/' + name) &&
        !(await ask('Replace ' + name + ' with the default settings (100 molecules, density 0.5, ' +
                    'diameter 0.1, 2000 steps)?', 'Replace'))) {
      return;
    }
    FS.writeFile(WORK + '/' + name, defaultConfig);
    tell('The default ' + name + ' is in the folder; the program reads it when it next starts' +
         ' (reload the page or Start again).');
    panelChanged();
  });

  async function upload(file) {
    const refusal = uploadRefusal(file.name, file.size);
    if (refusal) return tell('Not uploaded: ' + file.name + ': ' + refusal);
    const path = WORK + '/' + file.name;
    const old = localStat(path);
    if (old && !(await ask('Replace ' + file.name + ' (' + sizeText(old.size) + ', ' + dateText(old.mtime) +
                           ') with the uploaded file (' + sizeText(file.size) + ')?', 'Replace'))) {
      return tell('Kept the ' + file.name + ' of the folder.');
    }
    FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    tell('Uploaded ' + file.name + (file.name === configName() ? ' (read when the program starts)' : ''));
    panelChanged();
  }
  $('upload').addEventListener('change', async (e) => {
    const input = e.currentTarget;
    const chosen = Array.from(input.files || []);
    input.value = '';
    for (const file of chosen) await upload(file);
  });

  // ---- The export ------------------------------------------------------------------------

  // The export tool, built for the page: loaded when first asked for (the single file carries
  // its text, run then).
  let exportTool = null;
  function loadExportTool() {
    if (typeof HsExport === 'function') return Promise.resolve(HsExport);
    const carried = document.getElementById('hs-export-tool');
    if (carried) {
      const script = document.createElement('script');
      script.textContent = carried.textContent;
      document.head.appendChild(script);
      return Promise.resolve(HsExport);
    }
    if (!exportTool) {
      exportTool = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'export.js';
        script.onload = () => resolve(HsExport);
        script.onerror = () => {
          exportTool = null;
          reject(new Error('the export could not be loaded'));
        };
        document.head.appendChild(script);
      });
    }
    return exportTool;
  }

  /// Runs the export tool on the file's bytes; resolves to its code, output lines and files.
  Module.hsExport = async function (name, bytes) {
    const make = await loadExportTool();
    const out = [], err = [];
    let code = null;
    const tool = await make({
      noInitialRun: true,
      print: (line) => out.push(line),
      printErr: (line) => err.push(line),
      onExit: (c) => {
        code = c;
      },
    });
    tool.FS.mkdir('/in');
    tool.FS.writeFile('/in/' + name, bytes);
    try {
      const returned = tool.callMain(['/in/' + name, '--out', '/out']);
      if (code === null && typeof returned === 'number') code = returned;
    } catch (e) {
      if (code === null) code = e && typeof e.status === 'number' ? e.status : 1;
    }
    const outputs = {};
    try {
      for (const f of tool.FS.readdir('/out')) {
        if (f !== '.' && f !== '..') outputs[f] = tool.FS.readFile('/out/' + f);
      }
    } catch (e) {
      // nothing written
    }
    return { code: code === null ? 0 : code, out, err, outputs };
  };

  async function exportFile(name) {
    const stat = localStat(WORK + '/' + name);
    if (!stat) return tell(name + ' is no longer in the folder.');
    tell('Exporting ' + name + '...');
    let result;
    try {
      result = await Module.hsExport(name, FS.readFile(WORK + '/' + name));
    } catch (e) {
      return tell('Not exported: ' + e.message);
    }
    if (result.code !== 0) {
      return tell('Not exported: ' + result.err.join(' ').replace(/^\/in\//, ''));
    }
    const base = name.replace(/\.[^.]*$/, '');
    const summary = result.out.join('\r\n') + '\r\n';
    const entries = Object.assign({}, result.outputs);
    entries[base + '-summary.txt'] = new TextEncoder().encode(summary);
    const zip = fflate.zipSync(entries, { level: 6, mtime: new Date() });
    Module.hsDownload(base + '-export.zip', zip, 'application/zip');
    tell('Exported ' + name + ' as ' + base + '-export.zip (' + Object.keys(entries).length + ' files). ' +
         result.out.join(' '));
  }

  // A program that ended at start (a bad tirvak.cfg, say) can be set right from the panel.
  Module.hsEndedHook = () => {
    if (!$('end-files')) {
      const b = document.createElement('button');
      b.id = 'end-files';
      b.textContent = 'Files...';
      b.addEventListener('click', () => openPanel(true));
      $('end').appendChild(b);
    }
  };
})();
