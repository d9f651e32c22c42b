import { useState } from "react";

import type { Attachment } from "@corvanta/core/models/attachment";
import { useTheme } from "@corvanta/ui/theme";

import { DialogButton } from "../../../components/DialogButton";
import { openAttachment } from "../../../lib/attachmentActions";

export interface UnsupportedFallbackProps {
  attachment: Attachment;
  emailId: string;
  onSave: () => void;
  saving: boolean;
}

export function UnsupportedFallback({ attachment, emailId, onSave, saving }: UnsupportedFallbackProps) {
  const theme = useTheme();
  const [opening, setOpening] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const open = async () => {
    setOpening(true);
    setError(null);
    try {
      await openAttachment(attachment, emailId);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setOpening(false);
    }
  };
  return (
    <div
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: 12,
        color: theme.colors.text2,
      }}
    >
      <p style={{ margin: 0 }}>{`Preview not available for ${attachment.contentType || "this file type"}`}</p>
      <div style={{ display: "flex", gap: 8 }}>
        <DialogButton
          label={opening ? "Opening…" : "Open in default app"}
          onPress={() => void open()}
          disabled={opening}
        />
        <DialogButton label="Save to Downloads" variant="primary" onPress={onSave} disabled={saving} />
      </div>
      {error && (
        <p role="alert" style={{ margin: 0, color: theme.colors.danger }}>
          {error}
        </p>
      )}
    </div>
  );
}
