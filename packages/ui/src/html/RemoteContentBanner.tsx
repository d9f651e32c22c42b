import { useTheme } from "../theme";

export interface RemoteContentBannerProps {
  senderDisplay: string | null;
  onShowOnce: () => void;
  onAlwaysShow: () => void;
}

/** The notice above a message whose remote content is held back. */
export function RemoteContentBanner({ senderDisplay, onShowOnce, onAlwaysShow }: RemoteContentBannerProps) {
  const { colors, spacing, radius, typography } = useTheme();
  const button = {
    background: "none",
    border: "none",
    padding: 0,
    color: colors.accent,
    cursor: "pointer",
    font: "inherit",
    textDecoration: "underline",
  } as const;
  return (
    <div
      role="status"
      style={{
        display: "flex",
        flexWrap: "wrap",
        alignItems: "center",
        gap: spacing[12],
        padding: `${spacing[8]}px ${spacing[12]}px`,
        marginBottom: spacing[8],
        borderRadius: radius.md,
        background: colors.panelAlt,
        border: `1px solid ${colors.borderSoft}`,
        color: colors.text2,
        fontSize: typography.sizes.msgMeta,
      }}
    >
      <span>Remote content hidden for your privacy.</span>
      <button
        type="button"
        style={button}
        aria-label="Show remote content for this message"
        onClick={onShowOnce}
      >
        Show this message
      </button>
      {senderDisplay !== null && (
        <button
          type="button"
          style={button}
          aria-label={`Always show remote content from ${senderDisplay}`}
          onClick={onAlwaysShow}
        >
          {`Always show from ${senderDisplay}`}
        </button>
      )}
    </div>
  );
}
