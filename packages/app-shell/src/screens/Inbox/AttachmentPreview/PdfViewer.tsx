import { useEffect, useRef, useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { DialogButton } from "../../../components/DialogButton";
import { PreviewSpinner } from "./PreviewSpinner";
import { pdfPageWidth, renderPdfPages } from "./pdfPages";

export interface PdfViewerProps {
  bytes: Uint8Array;
  filename: string;
  onSave: () => void;
  saving: boolean;
}

// The grey PDF readers draw behind pages, the same in both themes so the pages stand out.
const PAGE_BACKDROP = "#525659";

export function PdfViewer({ bytes, filename, onSave, saving }: PdfViewerProps) {
  const theme = useTheme();
  const pages = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<"rendering" | "done" | { error: string }>("rendering");

  useEffect(() => {
    const container = pages.current;
    if (!container || bytes.length === 0) return undefined;
    setState("rendering");
    container.replaceChildren();
    const width = pdfPageWidth(container.clientWidth || null);
    const rendering = renderPdfPages(bytes, width, window.devicePixelRatio || 1, (number) => {
      const canvas = document.createElement("canvas");
      canvas.setAttribute("aria-label", `Page ${number}`);
      canvas.style.display = "block";
      canvas.style.margin = "16px auto";
      canvas.style.background = "#fff";
      container.appendChild(canvas);
      return canvas;
    });
    let live = true;
    rendering.done.then(
      () => live && setState("done"),
      (error: unknown) => {
        if (!live) return;
        console.warn("[PdfViewer] rendering failed:", error);
        setState({
          error: error instanceof Error && error.message ? error.message : "Could not display this PDF",
        });
      },
    );
    return () => {
      live = false;
      rendering.cancel();
    };
  }, [bytes]);

  const failed = typeof state === "object" ? state.error : null;
  return (
    <div
      title={`PDF preview: ${filename}`}
      aria-label={`PDF preview: ${filename}`}
      style={{ flex: 1, minHeight: 0, overflow: "auto", background: PAGE_BACKDROP, position: "relative" }}
    >
      {(state === "rendering" || bytes.length === 0) && <PreviewSpinner />}
      {failed !== null && (
        <div style={{ padding: 24, textAlign: "center", color: theme.colors.onAccent }}>
          <p>{failed}</p>
          <DialogButton label="Save to Downloads" variant="primary" onPress={onSave} disabled={saving} />
        </div>
      )}
      <div ref={pages} />
    </div>
  );
}
