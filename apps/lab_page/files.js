// What the page gives away: the readouts' time series as CSV, and any file as a download.

const COLUMNS = [
  ['time', 'time'], ['collisions', 'collisions'], ['eta', 'eta'], ['kT', 'kT'], ['Z', 'z'],
  ['Z_error', 'zError'], ['energy_drift', 'energyDrift'], ['psi6', 'psi6'],
  ['collision_rate', 'rate'], ['enskog_rate', 'enskog'], ['classic_kT', 'classicKT'], ['classic_Z', 'classicZ'],
];

/// The rows as CSV with CR LF line ends, as the lab's eos.csv: a header, then one row per
/// sample; a value not measured yet is empty. Numbers in JavaScript's shortest form, which
/// reads back as the same double.
export function csvText(rows) {
  const lines = [COLUMNS.map(([name]) => name).join(',')];
  for (const row of rows) {
    lines.push(COLUMNS.map(([, key]) => (Number.isFinite(row[key]) ? String(row[key]) : '')).join(','));
  }
  return lines.join('\r\n') + '\r\n';
}

/// Offers `data` (text or a Blob) as a download named `name`.
export function download(name, data, type) {
  const blob = data instanceof Blob ? data : new Blob([data], { type });
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
