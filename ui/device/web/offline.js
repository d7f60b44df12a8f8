// The site as an app (placed before the generated module code): served over http(s), the
// page names its web manifest and registers the service worker (sw.js) that keeps the site
// for use without a network. The single file opened from a disk needs neither.
(function () {
  'use strict';
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  const icon = document.querySelector('link[rel="icon"]');
  if (icon) icon.href = 'icon.svg';
  /// Resolves once the service worker keeps the site (for tests).
  Module.hsOffline = navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
    .catch(() => null);
})();
