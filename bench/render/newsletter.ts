import { SeededRandom } from "../corpus/random";
import { SENTENCES, TOPICS } from "../corpus/vocabulary";

/** A newsletter of about `bytes`: tables, styled cells, links and (held-back) remote images. */
export function newsletter(bytes: number, images: boolean): string {
  const random = new SeededRandom(7);
  const pick = <T>(items: readonly T[]) => random.pick(items);
  const parts = [
    "<style>td{font-family:Arial} .cta{background:#0a84ff;color:#fff}</style><table width='100%'>",
  ];
  let size = parts[0]?.length ?? 0;
  for (let row = 0; size < bytes; row++) {
    const image = images
      ? `<img src="https://cdn.example/img/${row}.png" width="120" height="80" alt="">`
      : "";
    const cell = `<tr><td style="padding:12px;background-color:#f7f7f7"><h2>${pick(TOPICS)}</h2><p>${pick(SENTENCES)} ${pick(SENTENCES)}</p>
      ${image}<a class="cta" href="https://shop.example/${row}">Shop now</a></td></tr>`;
    parts.push(cell);
    size += cell.length;
  }
  parts.push("</table>");
  return parts.join("");
}
