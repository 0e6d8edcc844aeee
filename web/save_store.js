// The save's copy in the browser's storage. The save is an SQLite file on the page's in-memory file
// system, in a folder that IDBFS mounts (web/index.html reads it back from IndexedDB at start);
// after each commit the game calls sg_save_flush, and this copies the folder to IndexedDB:
//  - the files are copied at one moment, after the frame whose commits asked for it (so a
//    frame's writes travel together, and the database and its write-ahead log always match);
//  - every file goes in one IndexedDB transaction, so a copy cut short leaves the previous one
//    whole, and with strict durability, so a finished copy is on the disk, not only in a cache;
//  - one copy at a time; commits made meanwhile go in the next one, which starts as soon as the
//    one in flight ends; a copy that fails is tried again a second later.
// Module.saveState counts the commits (`commits`) and how many of them the latest finished copy
// holds (`stored`): a commit is kept for good once `stored` reaches it. Each change of the two
// is also announced as a `stuntgame-save` event on the window, its detail the state.
mergeInto(LibraryManager.library, {
  $SaveStore__deps: ['$FS', '$IDBFS', '$PATH'],
  $SaveStore: {
    state: function() {
      if (!Module['saveState']) {
        Module['saveState'] = {commits: 0, stored: 0, busy: false, flushed: 0, error: '', lastCopyMs: 0};
      }
      return Module['saveState'];
    },
    announce: function(s) {
      if (typeof window === 'object' && typeof CustomEvent === 'function') {
        window.dispatchEvent(new CustomEvent('stuntgame-save', {detail: Object.assign({}, s)}));
      }
    },
    // Every file and folder under `root`, its contents copied now, in IDBFS's own entry form.
    snapshot: function(root) {
      var entries = {};
      var walk = function(dir) {
        FS.readdir(dir).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var path = PATH.join2(dir, name);
          var st = FS.stat(path);
          if (FS.isDir(st.mode)) {
            entries[path] = {'timestamp': st.mtime, 'mode': st.mode};
            walk(path);
          } else if (FS.isFile(st.mode)) {
            entries[path] = {'timestamp': st.mtime, 'mode': st.mode, 'contents': FS.readFile(path)};
          }
        });
      };
      walk(root);
      return entries;
    },
    // Writes `entries` as the whole content of the mount's database, in one transaction.
    write: function(mountpoint, entries, done) {
      IDBFS.getDB(mountpoint, function(err, db) {
        if (err) return done(err);
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', {durability: 'strict'});
        } catch (e) {
          return done(e);
        }
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        tx.oncomplete = function() { done(null); };
        tx.onerror = function(e) { e.preventDefault(); };  // the abort that follows reports it
        tx.onabort = function() { done(tx.error || new Error('the copy was aborted')); };
        Object.keys(entries).sort().forEach(function(path) { store.put(entries[path], path); });
        // Files gone from the folder (a log the database folded back in) go from the copy too.
        store.getAllKeys().onsuccess = function(e) {
          e.target.result.forEach(function(key) {
            if (!Object.prototype.hasOwnProperty.call(entries, key)) store.delete(key);
          });
        };
      });
    },
    pending: false,
    scheduled: false,
    mountpoint: '',
    start: function() {
      var s = SaveStore.state();
      SaveStore.scheduled = false;
      if (s.busy || !SaveStore.pending) return;
      SaveStore.pending = false;
      var upTo = s.commits;
      var began = performance.now();
      var entries;
      try {
        entries = SaveStore.snapshot(SaveStore.mountpoint);
      } catch (e) {
        s.error = String(e);
        return;
      }
      s.busy = true;
      SaveStore.write(SaveStore.mountpoint, entries, function(err) {
        s.busy = false;
        s.flushed++;
        s.lastCopyMs = performance.now() - began;
        if (err) {
          s.error = String(err);
          if (!SaveStore.pending) {
            SaveStore.pending = true;
            setTimeout(SaveStore.start, 1000);
          }
        } else {
          s.error = '';
          s.stored = upTo;
        }
        SaveStore.announce(s);
        if (SaveStore.pending && !err) SaveStore.start();
      });
    },
  },

  // Called by the game after every commit of the save at `path`; a save outside an IDBFS mount
  // (a page playing without one) has nothing to copy.
  sg_save_flush__deps: ['$SaveStore', '$FS', '$IDBFS', '$PATH'],
  sg_save_flush__proxy: 'sync',
  sg_save_flush__sig: 'vi',
  sg_save_flush: function(pathPtr) {
    var s = SaveStore.state();
    var mount;
    try {
      mount = FS.lookupPath(PATH.dirname(UTF8ToString(pathPtr))).node.mount;
    } catch (e) {
      s.error = String(e);
      return;
    }
    if (mount.type !== IDBFS) return;
    SaveStore.mountpoint = mount.mountpoint;
    s.commits++;
    SaveStore.announce(s);
    SaveStore.pending = true;
    if (!SaveStore.scheduled) {
      SaveStore.scheduled = true;
      // After the running frame: the game's frame is one task of the page, and a microtask runs
      // once it has returned.
      queueMicrotask(SaveStore.start);
    }
  },
});
