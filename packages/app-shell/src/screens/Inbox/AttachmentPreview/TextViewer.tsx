import { useMemo } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { decodeAttachmentText } from "./decodeText";

export function TextViewer({ bytes }: { bytes: Uint8Array }) {
  const theme = useTheme();
  const text = useMemo(() => decodeAttachmentText(bytes), [bytes]);
  return (
    <pre
      aria-label="Text preview"
      style={{
        flex: 1,
        minHeight: 0,
        margin: 0,
        padding: 16,
        overflow: "auto",
        userSelect: "text",
        whiteSpace: "pre-wrap",
        wordBreak: "break-word",
        color: theme.colors.text,
        fontFamily: "monospace",
        fontSize: theme.typography.sizes.msgMeta,
      }}
    >
      {text}
    </pre>
  );
}
