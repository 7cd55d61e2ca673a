/*
 * Holds the browser projection page as one HTML document fixed at compile time and hands it out as
 * a view; the router serves it for "/" and "/projection".
 */
#include "web/projection_page.h"

namespace vormelle::web {

namespace {

    // The script ignores any packet whose schema field differs and falls back field by field to
    // black background, white text, 40 px (never below 8 px) and scale 1; blackout or panic_black
    // empties the text. A failed or non-OK fetch reapplies the last good packet, so the slide
    // stays up. The next poll starts 250 ms after the previous one settles, so polls never
    // overlap.
    constexpr std::string_view kPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vormelle Projection</title>
<style>
html, body { margin: 0; padding: 0; width: 100%; height: 100%; background: #000; color: #fff; overflow: hidden;
  font-family: Arial,Helvetica,sans-serif; }
#stage { position: fixed; inset: 0; display: flex; align-items: center; justify-content: center; text-align: center; }
#text { white-space: pre-wrap; max-width: 92vw; line-height: 1.18; text-shadow: 0 0 3px #000; }
</style>
</head>
<body>
<div id="stage"><div id="text"></div></div>
<script>
(function () {
  "use strict";
  var stage = document.getElementById("text");
  var lastGood = null;

  function apply(packet) {
    if (!packet || packet.schema !== "vormelle.projection.v1") return;
    var style = packet.style || {};
    var font = packet.font || {};
    var bg = style.bg || "#000000";
    var fg = style.fg || "#ffffff";
    document.documentElement.style.background = bg;
    document.body.style.background = bg;
    document.body.style.color = fg;
    stage.style.color = fg;
    stage.style.fontFamily = font.family || "Arial, Helvetica, sans-serif";
    var size = Number(font.effective_size);
    if (!isFinite(size)) size = 40;
    stage.style.fontSize = Math.max(8, size) + "px";
    var sx = Number(font.scale_x), sy = Number(font.scale_y);
    if (!isFinite(sx)) sx = 1;
    if (!isFinite(sy)) sy = 1;
    stage.style.transform = "scale(" + sx + "," + sy + ")";
    var dark = packet.blackout === true || packet.panic_black === true;
    var text = dark ? "" : (packet.composed_text || "");
    if (stage.textContent !== text) stage.textContent = text;
  }

  function poll() {
    fetch("packet.json", { cache: "no-store" })
      .then(function (answer) {
        if (!answer.ok) throw new Error("HTTP " + answer.status);
        return answer.json();
      })
      .then(function (packet) { lastGood = packet; apply(packet); })
      .catch(function () { apply(lastGood); })
      .then(function () { setTimeout(poll, 250); });
  }
  poll();
})();
</script>
</body>
</html>
)html";

} // namespace

// The view points at static storage and stays valid for the whole run; the router copies it into
// each response body.
std::string_view projection_page_html() { return kPage; }

} // namespace vormelle::web
