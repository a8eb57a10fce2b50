// Runs before the program: the reader's files live in the browser's storage (IndexedDB) under
// /data, read in before main starts and stored again before the program says a file is written,
// so that a closed tab loses nothing the program has said it saved.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('quillon-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('quillon: the saved files could not be read: ' + error);
    removeRunDependency('quillon-data');
  });
  // The story's folder is the program's to read only: what the reader writes goes to /data.
  var readOnly = function (path) {
    var stat = FS.stat(path);
    if (FS.isDir(stat.mode)) {
      FS.readdir(path).forEach(function (name) {
        if (name !== '.' && name !== '..') readOnly(path + '/' + name);
      });
      FS.chmod(path, 365 /* 0555 */);
    } else {
      FS.chmod(path, 292 /* 0444 */);
    }
  };
  Module['quillonStoryReadOnly'] = function () { readOnly('/story'); };
  // One store of the files at a time: a store asked for while one runs starts when that one
  // ends (so it holds everything written before it was asked for), and whoever asks while that
  // second one waits shares it. Each resolves to '' once stored, or to what went wrong; a page
  // that defines Module.onQuillonSynced hears of every store that ends.
  var running = null, waiting = null;
  var removed = false;  // a file removed since the last store was asked for
  var store = function () {
    running = new Promise(function (resolve) {
      FS.syncfs(false, function (error) {
        running = null;
        var failure = '';
        if (error) {
          failure = 'The browser did not store the file (' +
              (error.message || error.name || error.code || error) + ')';
          console.warn('quillon: ' + failure);
        }
        if (Module['onQuillonSynced']) Module['onQuillonSynced']();
        resolve(failure);
      });
    });
    return running;
  };
  Module['quillonStore'] = function () {
    removed = false;
    if (waiting) return waiting;
    if (!running) return store();
    waiting = running.then(function () {
      waiting = null;
      return store();
    });
    return waiting;
  };
  // A finished write waits for its store itself (src/web/durable_files.cpp); a removed file is
  // stored as gone without anyone waiting, once the program hands control back to the browser,
  // unless a store asked for before then (the write that often follows a removal) took it along.
  var unlink = FS.unlink;
  FS.unlink = function (path) {
    unlink(path);
    if (typeof path !== 'string' || path.indexOf('/data/') !== 0 || removed) return;
    removed = true;
    setTimeout(function () {
      if (removed) Module['quillonStore']();
    }, 0);
  };
});
// The packed story is in place once the runtime is up, just before main.
(function () {
  var initialized = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    Module['quillonStoryReadOnly']();
    if (initialized) initialized();
  };
})();
// SDL's Web Audio backend asks the runtime to resume its audio context on the reader's first
// key or touch (browsers start it suspended); emscripten 3.1.6 has no such helper yet.
var autoResumeAudioContext = function (context, elements) {
  var targets = elements || [document, Module['canvas']];
  ['keydown', 'mousedown', 'touchstart'].forEach(function (event) {
    targets.forEach(function (target) {
      if (!target) return;
      target.addEventListener(event, function () {
        if (context.state === 'suspended') context.resume();
      }, { once: true });
    });
  });
};
// The page notes when its first frame has been shown, in milliseconds since it began to load
// (Module.quillonFirstFrame, and a performance mark): the first task that draws, then the next
// paint, after which the next task runs.
(function () {
  var canvas = Module['canvas'];
  if (!canvas) return;
  var getContext = canvas.getContext;
  canvas.getContext = function () {
    var context = getContext.apply(canvas, arguments);
    if (!context || context.quillonWatched) return context;
    context.quillonWatched = true;
    var drawElements = context.drawElements;
    context.drawElements = function () {
      context.drawElements = drawElements;
      requestAnimationFrame(function () {
        setTimeout(function () {
          Module['quillonFirstFrame'] = performance.now();
          performance.mark('quillon-first-frame');
        }, 0);
      });
      return drawElements.apply(context, arguments);
    };
    return context;
  };
})();
