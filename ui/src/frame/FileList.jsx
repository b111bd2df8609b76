import { formatBytes } from './formatBytes.js';
import { VirtualList } from './VirtualList.jsx';

const ROW_HEIGHT = 36;

// The files of one category: path cut with an ellipsis (whole path as tooltip) and size, with
// `rowAction(file, index)` drawn at the end of each row when given. `pathText` words the path
// shown (a middle cut, say); the whole path stays in the title.
export function FileList({ files, label, rowAction, pathText = (path) => path }) {
  return (
    <VirtualList
      items={files}
      rowHeight={ROW_HEIGHT}
      testId="details-list"
      label={label}
      className="flex-1"
      renderRow={(file, index) => (
        <div
          key={index}
          data-testid="details-row"
          style={{ height: ROW_HEIGHT }}
          className="type-body flex items-center justify-between gap-4 border-b border-slate-100 px-1 dark:border-slate-800"
        >
          <span className="min-w-0 truncate font-mono text-slate-700 dark:text-slate-300" title={file.path}>
            {pathText(file.path)}
          </span>
          <span className="shrink-0 whitespace-nowrap text-slate-500 dark:text-slate-400">
            {formatBytes(file.size)}
          </span>
          {rowAction?.(file, index)}
        </div>
      )}
    />
  );
}
