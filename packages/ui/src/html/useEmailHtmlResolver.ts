import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import type { Attachment } from "@corvanta/core/models/attachment";
import { htmlContentHash } from "@corvanta/core/rendering/htmlContentHash";
import { prepareEmailHtmlForDisplay } from "@corvanta/core/rendering/prepareEmailHtml";
import {
  type BodyResolutionDeps,
  fallbackResolution,
  ResolutionAborted,
  resolveEmailHtml,
} from "@corvanta/core/rendering/resolveEmailHtml";

export interface UseEmailHtmlResolverResult {
  html: string | null;
  loading: boolean;
  error: string | null;
}

interface Settled {
  key: string;
  prepared: string;
  html: string;
  error: string | null;
}

function contentKey(
  html: string,
  attachments: readonly Attachment[],
  accountId: string,
  allowed: boolean,
  deps: BodyResolutionDeps,
): string {
  const cached = deps.cachedAttachments?.accountId === accountId ? deps.cachedAttachments.rows : [];
  const rows = cached.map((row) => `${row.id}:${row.blobRef ?? ""}`).join(",");
  return `${accountId}|${htmlContentHash(html)}|${attachments.length}|${allowed ? "1" : "0"}|${rows}`;
}

/**
 * The body made ready for display, resolved again only when its content
 * key changes (not when the store hands over an equal message object).
 * While a new resolution of the same body runs (only the policy or a cache
 * changed), the previous result stays visible.
 */
export function useEmailHtmlResolver(
  bodyHtml: string,
  attachments: readonly Attachment[],
  accountId: string,
  options: { remoteContentAllowed: boolean; deps: BodyResolutionDeps },
): UseEmailHtmlResolverResult {
  const { remoteContentAllowed, deps } = options;
  const key = contentKey(bodyHtml, attachments, accountId, remoteContentAllowed, deps);
  const prepared = useMemo(() => prepareEmailHtmlForDisplay(bodyHtml), [bodyHtml]);
  const immediate = useMemo<string | null>(() => {
    if (prepared === "") return "";
    return deps.downloadBlob ? null : fallbackResolution(prepared, deps.trackingBaseUrls);
  }, [prepared, deps]);
  const [settled, setSettled] = useState<Settled | null>(null);
  const inputs = useRef({ bodyHtml, attachments, remoteContentAllowed, deps });
  useLayoutEffect(() => {
    inputs.current = { bodyHtml, attachments, remoteContentAllowed, deps };
  });

  useEffect(() => {
    if (immediate !== null) return;
    const current = inputs.current;
    const controller = new AbortController();
    const settle = (html: string, error: string | null) =>
      setSettled((previous) =>
        previous && previous.html === html && previous.error === error && previous.key === key
          ? previous
          : { key, prepared, html, error },
      );
    resolveEmailHtml(
      {
        html: current.bodyHtml,
        attachments: current.attachments,
        accountId,
        remoteContentAllowed: current.remoteContentAllowed,
      },
      current.deps,
      controller.signal,
    ).then(
      (html) => {
        if (!controller.signal.aborted) settle(html, null);
      },
      (error: unknown) => {
        if (controller.signal.aborted || error instanceof ResolutionAborted) return;
        settle(
          fallbackResolution(prepared, current.deps.trackingBaseUrls),
          error instanceof Error ? error.message : String(error),
        );
      },
    );
    return () => controller.abort();
  }, [key, accountId, prepared, immediate]);

  if (immediate !== null) return { html: immediate, loading: false, error: null };
  if (settled?.key === key) return { html: settled.html, loading: false, error: settled.error };
  return { html: settled?.prepared === prepared ? settled.html : null, loading: true, error: null };
}
