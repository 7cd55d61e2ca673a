// Audience pages: the language list (landing) and one language's live subtitles (watch). Every address is
// relative to the page, so a token at the start of the path carries over to every request.
(function () {
  "use strict";

  var body = document.body;
  var base = body.getAttribute("data-base") || "";

  function landing() {
    var list = document.getElementById("languages");
    var hint = document.getElementById("hint");
    var disabledNotice = document.getElementById("disabled-notice");
    var emptyNotice = document.getElementById("empty-notice");
    var warning = document.getElementById("warning");
    var shown = "";

    function render(enabled, languages, warningText) {
      var key = JSON.stringify([enabled, languages, warningText]);
      if (key === shown) return;
      shown = key;
      while (list.firstChild) list.removeChild(list.firstChild);
      (languages || []).forEach(function (language) {
        var item = document.createElement("li");
        var link = document.createElement("a");
        link.href = base + "watch?lang=" + encodeURIComponent(language.id);
        link.textContent = language.label || language.id;
        link.setAttribute("data-language", language.id);
        item.appendChild(link);
        list.appendChild(item);
      });
      disabledNotice.hidden = enabled;
      emptyNotice.hidden = !enabled || (languages || []).length > 0;
      hint.hidden = !enabled || (languages || []).length === 0;
      warning.textContent = warningText || "";
    }

    var initial = [];
    try {
      initial = JSON.parse(document.getElementById("languages-data").textContent);
    } catch (error) {
      initial = [];
    }
    render(body.getAttribute("data-enabled") === "true", initial, warning.textContent);

    // The show may offer another language later (a translation filled during the evening).
    function refresh() {
      fetch(base + "languages.json", { cache: "no-store" })
        .then(function (answer) { return answer.ok ? answer.json() : null; })
        .then(function (data) { if (data) render(data.enabled === true, data.languages, data.warning); })
        .catch(function () {})
        .then(function () { setTimeout(refresh, 5000); });
    }
    setTimeout(refresh, 5000);
  }

  function watch() {
    var subtitle = document.getElementById("subtitle");
    var status = document.getElementById("status");
    var languageLabel = document.getElementById("language");
    var lang = body.getAttribute("data-lang") || "";
    var source = null;
    var lastEventAt = Date.now();
    var retryDelay = 1000;
    var retryTimer = null;
    // The server repeats an unchanged screen every 10 s: a longer silence means a dead connection.
    var silenceLimit = 25000;

    var sizeKey = "vormelle.audience.textSize";
    var minSize = 16, maxSize = 72, step = 4;
    function applySize(size) {
      size = Math.max(minSize, Math.min(maxSize, size));
      document.documentElement.style.setProperty("--text-size", size + "px");
      try { localStorage.setItem(sizeKey, String(size)); } catch (error) { /* private mode */ }
      return size;
    }
    var textSize = 28;
    try {
      var stored = parseInt(localStorage.getItem(sizeKey), 10);
      if (isFinite(stored)) textSize = stored;
    } catch (error) { /* private mode */ }
    textSize = applySize(textSize);
    document.getElementById("smaller").addEventListener("click", function () { textSize = applySize(textSize - step); });
    document.getElementById("larger").addEventListener("click", function () { textSize = applySize(textSize + step); });

    function setState(state, message) {
      body.setAttribute("data-state", state);
      status.textContent = message;
    }

    function show(payload) {
      if (payload.type === "subtitle") {
        var text = payload.text || "";
        if (subtitle.textContent !== text) subtitle.textContent = text;
        if (payload.label) languageLabel.textContent = payload.label;
        var state = payload.state || "live";
        var message = state === "paused" ? "Paused" : state === "blackout" ? "Blackout" : "Live";
        if (payload.slide_count > 0 && state === "live")
          message += " · " + (payload.slide_index + 1) + "/" + payload.slide_count;
        setState(state, message);
      } else {
        subtitle.textContent = "";
        setState(payload.state || "waiting", payload.message || "");
      }
    }

    function scheduleReconnect() {
      if (retryTimer) return;
      if (source) { source.close(); source = null; }
      setState("offline", "Reconnecting…");
      retryTimer = setTimeout(function () {
        retryTimer = null;
        connect();
      }, retryDelay);
      retryDelay = Math.min(retryDelay * 2, 10000);
    }

    function connect() {
      if (source) source.close();
      lastEventAt = Date.now();
      source = new EventSource("events?lang=" + encodeURIComponent(lang));
      source.onmessage = function (event) {
        lastEventAt = Date.now();
        retryDelay = 1000;
        try {
          show(JSON.parse(event.data));
        } catch (error) { /* a damaged event is skipped; the next one repairs the screen */ }
      };
      source.onerror = function () {
        // The browser retries by itself after a dropped connection, but gives up for good after an error answer.
        if (!source || source.readyState === EventSource.CLOSED) scheduleReconnect();
        else setState("offline", "Reconnecting…");
      };
    }

    setInterval(function () {
      if (Date.now() - lastEventAt > silenceLimit) scheduleReconnect();
    }, 5000);
    window.addEventListener("online", function () { scheduleReconnect(); });
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "visible" && Date.now() - lastEventAt > silenceLimit) scheduleReconnect();
      keepAwake();
    });

    // Keep the phone's screen on during the show where the browser allows it.
    var wakeLock = null;
    function keepAwake() {
      if (!("wakeLock" in navigator) || document.visibilityState !== "visible" || wakeLock) return;
      navigator.wakeLock.request("screen").then(function (lock) {
        wakeLock = lock;
        lock.addEventListener("release", function () { wakeLock = null; });
      }).catch(function () {});
    }
    keepAwake();
    connect();
  }

  if (body.getAttribute("data-page") === "watch") watch();
  else landing();
})();
