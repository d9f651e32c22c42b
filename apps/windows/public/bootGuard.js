// Runs before any module of the page: if the bundle cannot load or parse,
// nothing else is left to explain the blank window. A file of its own, since
// the page's security policy forbids inline scripts.
(function () {
  "use strict";
  window.__corvantaBootError = null;

  function describe(event) {
    var error = event.error;
    if (error && (error.stack || error.message)) return error.stack || error.message;
    if (event.message) return event.message;
    // A script that failed to load reports on its element, not as an error.
    var target = event.target;
    if (target && target.nodeType === 1) return "Failed to load script " + target.src;
    return String(error);
  }

  function onError(event) {
    // Elements report failed loads; of those, only scripts stop the page.
    var target = event.target;
    if (target && target.nodeType === 1 && target.tagName !== "SCRIPT") return;
    // Another origin's script (one the web view injects) fails as a bare
    // "Script error.": not the page's failure, and nothing to show.
    if (!event.error && !event.filename && event.message === "Script error.") return;
    if (window.__corvantaBootError) return;
    var root = document.getElementById("root");
    if (root && root.childElementCount > 0) return;
    var details = describe(event);
    window.__corvantaBootError = event.error || details;

    var text = "Corvanta could not start.\n\n" + details;
    if (event.filename) text += "\n\n" + [event.filename, event.lineno, event.colno].join(":");

    var panel = document.createElement("pre");
    panel.style.cssText =
      "position:fixed;inset:0;z-index:2147483647;margin:0;padding:32px;overflow:auto;" +
      "background:#14231f;color:#f3faef;font:13px monospace;white-space:pre-wrap;user-select:text;";
    panel.textContent = text;
    (document.body || document.documentElement).appendChild(panel);
  }

  // The capture phase also sees load failures of script elements, which do not bubble.
  window.addEventListener("error", onError, true);
})();
