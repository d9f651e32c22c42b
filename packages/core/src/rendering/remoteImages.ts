import {
  decodeHtmlAttribute,
  escapeHtmlAttribute,
  formatSrcset,
  isHttpUrl,
  parseSrcset,
} from "./htmlAttribute";
import { TRANSPARENT_GIF_DATA_URL } from "./placeholders";

/** A cached copy of a remote image, as the body can show it. */
export interface ResolvedBlob {
  kind: "inline-data-url" | "file-url";
  url: string;
}

export interface RewriteRemoteImagesCtx {
  accountId: string;
  blobResolver: (url: string) => ResolvedBlob | null;
  proxyResolver?: (url: string) => string | null;
  autoLoadEnabled: boolean;
  sessionOverrideLoad: boolean;
}

const IMAGE_TAG = /<(img|source)\b((?:"[^"]*"|'[^']*'|[^'">])*)>/gi;
const ATTRIBUTE = /(\s)([a-z][a-z0-9:-]*)(?:(\s*=\s*)("[^"]*"|'[^']*'|[^\s"'>]+))?/gi;

interface TagAttribute {
  name: string;
  /** Decoded value; "" for a bare attribute. */
  value: string;
  /** The attribute as written, with the blank before it. */
  raw: string;
}

function readAttributes(body: string): TagAttribute[] {
  const attributes: TagAttribute[] = [];
  for (const match of body.matchAll(ATTRIBUTE)) {
    const written = match[4] ?? "";
    const unquoted = /^["']/.test(written) ? written.slice(1, -1) : written;
    attributes.push({
      name: (match[2] ?? "").toLowerCase(),
      value: decodeHtmlAttribute(unquoted),
      raw: match[0],
    });
  }
  return attributes;
}

/** Every http(s) image URL a body would load, first-seen order, each once. */
export function extractRemoteImageUrls(html: string): string[] {
  const urls = new Set<string>();
  for (const tag of html.matchAll(IMAGE_TAG)) {
    const isImg = (tag[1] ?? "").toLowerCase() === "img";
    for (const attribute of readAttributes(tag[2] ?? "")) {
      if (attribute.name === "src" && isImg && isHttpUrl(attribute.value)) urls.add(attribute.value.trim());
      if (attribute.name === "srcset") {
        for (const { url } of parseSrcset(attribute.value)) if (isHttpUrl(url)) urls.add(url);
      }
    }
  }
  return [...urls];
}

type SrcsetOutcome = { kind: "keep" } | { kind: "remove" } | { kind: "rewrite"; value: string };

function rewriteSrcset(value: string, ctx: RewriteRemoteImagesCtx, liveAllowed: boolean): SrcsetOutcome {
  let changed = false;
  const candidates = [];
  for (const candidate of parseSrcset(value)) {
    if (!isHttpUrl(candidate.url)) {
      candidates.push(candidate);
      continue;
    }
    const cached = ctx.blobResolver(candidate.url);
    if (cached) {
      candidates.push({ ...candidate, url: cached.url });
      changed = true;
      continue;
    }
    if (!liveAllowed) return { kind: "remove" };
    if (ctx.proxyResolver) {
      const proxied = ctx.proxyResolver(candidate.url);
      if (proxied === null) return { kind: "remove" };
      candidates.push({ ...candidate, url: proxied });
      changed = true;
      continue;
    }
    candidates.push(candidate);
  }
  return changed ? { kind: "rewrite", value: formatSrcset(candidates) } : { kind: "keep" };
}

type SrcOutcome = { kind: "keep" } | { kind: "replace"; url: string } | { kind: "block"; original: string };

function rewriteSrc(url: string, ctx: RewriteRemoteImagesCtx, liveAllowed: boolean): SrcOutcome {
  if (!isHttpUrl(url)) return { kind: "keep" };
  const cached = ctx.blobResolver(url);
  if (cached) return { kind: "replace", url: cached.url };
  if (!liveAllowed) return { kind: "block", original: url };
  if (!ctx.proxyResolver) return { kind: "keep" };
  const proxied = ctx.proxyResolver(url);
  return proxied === null ? { kind: "block", original: url } : { kind: "replace", url: proxied };
}

/**
 * Remote images of a body pointed at what may load: a cached copy, a proxy
 * URL, the live URL when live loading is allowed, or else a transparent
 * placeholder that keeps the original in `data-original-src`.
 */
export function rewriteRemoteImages(html: string, ctx: RewriteRemoteImagesCtx): string {
  const liveAllowed = ctx.autoLoadEnabled || ctx.sessionOverrideLoad;
  return html.replace(IMAGE_TAG, (whole, tagName: string, body: string) => {
    const isImg = tagName.toLowerCase() === "img";
    const attributes = readAttributes(body);
    const src = isImg ? attributes.find((a) => a.name === "src") : undefined;
    const srcOutcome: SrcOutcome = src ? rewriteSrc(src.value.trim(), ctx, liveAllowed) : { kind: "keep" };
    let changed = false;
    let out = body;
    for (const attribute of attributes) {
      if (attribute.name === "srcset") {
        const outcome: SrcsetOutcome =
          srcOutcome.kind === "block" ? { kind: "remove" } : rewriteSrcset(attribute.value, ctx, liveAllowed);
        if (outcome.kind === "keep") continue;
        changed = true;
        out = out.replace(
          attribute.raw,
          outcome.kind === "remove" ? "" : ` srcset="${escapeHtmlAttribute(outcome.value)}"`,
        );
      } else if (attribute === src && srcOutcome.kind !== "keep") {
        changed = true;
        const url = srcOutcome.kind === "replace" ? srcOutcome.url : TRANSPARENT_GIF_DATA_URL;
        out = out.replace(attribute.raw, ` src="${escapeHtmlAttribute(url)}"`);
      }
    }
    if (!changed) return whole;
    const original =
      srcOutcome.kind === "block" ? ` data-original-src="${escapeHtmlAttribute(srcOutcome.original)}"` : "";
    return `<${tagName}${original}${out}>`;
  });
}
