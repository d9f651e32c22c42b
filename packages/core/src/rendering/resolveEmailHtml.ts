import type { Attachment } from "../models/attachment";
import { bytesToDataUrl } from "./imageBytes";
import { inlineCids } from "./inlineCids";
import { cacheInlineDataUrl, getCachedInlineDataUrl, inlineDataUrlKey } from "./inlineDataUrlCache";
import { prepareEmailHtmlForDisplay } from "./prepareEmailHtml";
import { buildRemoteResolverMap, type RemoteResolverDeps } from "./remoteResolverMap";
import { extractRemoteImageUrls, rewriteRemoteImages } from "./remoteImages";
import { sanitizeHtml as resolverPass } from "./resolverSanitize";
import { stripOwnTrackingPixels } from "./trackingPixels";
import type { ImageProxyClient } from "./imageProxySlot";

/** The attachment rows the store holds for the selected message. */
export interface CachedAttachmentRows {
  accountId: string;
  messageId: string;
  rows: readonly { id: string; blobRef: string | null }[];
}

export interface BodyResolutionDeps {
  /** The account's adapter; without one the body is resolved without fetching anything. */
  downloadBlob?: (attachmentId: string, contentType: string, filename: string) => Promise<Uint8Array>;
  remoteImageStore?: RemoteResolverDeps;
  readBlob?: (blobRef: string) => Promise<Uint8Array | null>;
  imageProxy?: ImageProxyClient | null;
  cachedAttachments?: CachedAttachmentRows | null;
  trackingBaseUrls?: readonly string[];
}

export interface BodyResolutionInput {
  html: string;
  attachments: readonly Attachment[];
  accountId: string;
  remoteContentAllowed: boolean;
}

export class ResolutionAborted extends Error {
  override readonly name = "ResolutionAborted";
}

const checkpoint = (signal: AbortSignal | undefined) => {
  if (signal?.aborted) throw new ResolutionAborted();
};

/** The body with nothing fetched: every remote image held back as a placeholder. */
export function fallbackResolution(html: string, trackingBaseUrls?: readonly string[]): string {
  return rewriteRemoteImages(resolverPass(stripOwnTrackingPixels(html, trackingBaseUrls)), {
    accountId: "",
    blobResolver: () => null,
    proxyResolver: () => null,
    autoLoadEnabled: false,
    sessionOverrideLoad: false,
  });
}

async function signUrls(proxy: ImageProxyClient, urls: string[]): Promise<Map<string, string> | null> {
  try {
    const signed = await proxy.signUrls(urls);
    return signed ? new Map(Object.entries(signed)) : null;
  } catch (error) {
    console.warn("[diag-img-proxy] signUrls threw:", error instanceof Error ? error.message : String(error));
    return null;
  }
}

/**
 * A body made ready for the display sanitiser: the fragment of a full
 * document, inline parts as `data:` URLs, our own tracking pixels gone, the
 * resolver pass applied and remote images pointed at what may load.
 * Throws `ResolutionAborted` when the signal fires at a checkpoint.
 */
export async function resolveEmailHtml(
  input: BodyResolutionInput,
  deps: BodyResolutionDeps,
  signal?: AbortSignal,
): Promise<string> {
  const prepared = prepareEmailHtmlForDisplay(input.html);
  if (prepared === "") return "";
  if (!deps.downloadBlob) return fallbackResolution(prepared, deps.trackingBaseUrls);
  const download = deps.downloadBlob;

  const remoteMap = deps.remoteImageStore
    ? await buildRemoteResolverMap(prepared, input.accountId, {
        ...deps.remoteImageStore,
        inlineOnly: !input.remoteContentAllowed,
      })
    : new Map();
  checkpoint(signal);

  let proxyMap: Map<string, string> | null = null;
  if (input.remoteContentAllowed && deps.imageProxy) {
    const unsigned = extractRemoteImageUrls(prepared).filter((url) => !remoteMap.has(url));
    if (unsigned.length > 0) proxyMap = await signUrls(deps.imageProxy, unsigned);
    checkpoint(signal);
  }

  const cached = deps.cachedAttachments?.accountId === input.accountId ? deps.cachedAttachments : null;
  const inlined = await inlineCids(
    prepared,
    input.attachments,
    async (attachment) => {
      const key = inlineDataUrlKey(input.accountId, cached?.messageId ?? "", attachment.id);
      const hit = getCachedInlineDataUrl(key);
      if (hit !== undefined) return hit;
      const blobRef = cached?.rows.find((row) => row.id === attachment.id)?.blobRef;
      const stored = blobRef && deps.readBlob ? await deps.readBlob(blobRef) : null;
      const bytes =
        stored ?? (await download(attachment.id, attachment.contentType, attachment.filename || "blob"));
      const url = bytesToDataUrl(bytes, attachment.contentType);
      cacheInlineDataUrl(key, url);
      return url;
    },
    signal,
  );
  checkpoint(signal);

  const cleaned = resolverPass(stripOwnTrackingPixels(inlined, deps.trackingBaseUrls));
  return rewriteRemoteImages(cleaned, {
    accountId: input.accountId,
    blobResolver: (url) => remoteMap.get(url) ?? null,
    ...(proxyMap ? { proxyResolver: (url: string) => proxyMap.get(url) ?? null } : {}),
    autoLoadEnabled: input.remoteContentAllowed,
    sessionOverrideLoad: false,
  });
}
